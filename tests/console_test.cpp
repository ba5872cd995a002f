// The console's cell model and the CP866 texts, on the memory backend.
#include "con/console.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

#include "con/memory_console.h"
#include "record/cp866.h"

namespace {

using con::MemoryBackend;

TEST(Cp866, TableAgreesWithIconvForTheUpperHalf) {
  iconv_t cd = iconv_open("UTF-32LE", "CP866");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x80; b < 0x100; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << "byte " << b;
    EXPECT_EQ(static_cast<char32_t>(cp866::to_unicode(static_cast<unsigned char>(b))), out)
        << "byte 0x" << std::hex << b;
  }
  iconv_close(cd);
}

TEST(Cp866, DecodeUtf8StepsOverOneCharacterAndSaysWhatWentWrong) {
  struct Case {
    const char* name;
    std::string text;
    char32_t cp;
    std::size_t next;  // where the index stands afterwards
  };
  const Case cases[] = {
      {"ASCII", "z!", U'z', 1},
      {"Cyrillic", "Жx", U'Ж', 2},
      {"three bytes", "№", U'№', 3},
      {"four bytes", "😀", U'😀', 4},
      {"a stray continuation byte", "\x80z", 0xFFFD, 1},
      {"a lead cut off by ASCII", "\xD0z", 0xFFFD, 1},
      {"the text ends inside", "\xE2\x84", cp866::kUtf8Incomplete, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t i = 0;
    EXPECT_EQ(
        cp866::decode_utf8(
            std::u8string_view(reinterpret_cast<const char8_t*>(c.text.data()), c.text.size()), i),
        c.cp);
    EXPECT_EQ(i, c.next);
  }
  // Neither a malformed nor an unfinished sequence has a CP866 byte.
  EXPECT_EQ(cp866::from_utf8(std::string("a\xD0")), "a?");
}

TEST(Cp866, LiteralsAndRunTimeConversionAgree) {
  EXPECT_STREQ(u8"Газ"_866, "\x83\xa0\xa7");
  EXPECT_STREQ(u8"┌─┐│└┘"_866, "\xda\xc4\xbf\xb3\xc0\xd9");
  EXPECT_STREQ(u8"a\tb\x7F"_866, "a\tb\x7F");
  EXPECT_EQ(cp866::from_utf8(std::string("Жидкость ^С")), std::string(u8"Жидкость ^С"_866));
  EXPECT_EQ(cp866::to_utf8(u8"Выход из программы"_866),
            std::string(reinterpret_cast<const char*>(u8"Выход из программы")));
  EXPECT_EQ(cp866::to_utf8("\x01\x7F"), std::string(reinterpret_cast<const char*>(u8"☺⌂")));
}

TEST(Console, WritesAreRelativeToTheOutputWindowAndWrapInsideIt) {
  MemoryBackend mem;
  con::window(10, 5, 14, 6);
  con::textattr(0x1B);
  con::clrscr();
  EXPECT_EQ(mem.attr_at(10, 5), 0x1B);
  EXPECT_EQ(mem.attr_at(14, 6), 0x1B);
  EXPECT_EQ(mem.attr_at(15, 6), 0x07);
  con::gotoxy(4, 1);
  con::cputs("abcd");  // 'a','b' fill the first row, 'c','d' wrap to the second
  EXPECT_EQ(mem.text_at(13, 5, 2), "ab");
  EXPECT_EQ(mem.text_at(10, 6, 2), "cd");
  EXPECT_EQ(con::wherex(), 3);
  EXPECT_EQ(con::wherey(), 2);
  con::gotoxy(6, 1);  // outside the window: ignored
  EXPECT_EQ(con::wherex(), 3);
  con::putch(0xFFDA);  // only the low byte is written
  EXPECT_EQ(mem.char_at(12, 6), 0xDA);
}

TEST(Console, WritingPastTheBottomRightScrollsTheWindowOnly) {
  MemoryBackend mem;
  con::cputs("outside");  // row 1, left of the window
  con::window(10, 2, 12, 3);
  con::textattr(0x4E);
  con::cputs("abcdef");
  EXPECT_EQ(mem.text_at(10, 2, 3), "def");
  EXPECT_EQ(mem.text_at(10, 3, 3), "   ");
  EXPECT_EQ(mem.attr_at(10, 3), 0x4E);  // the new bottom row in the current attribute
  EXPECT_EQ(mem.text_at(1, 1, 7), "outside");
  EXPECT_EQ(mem.char_at(13, 2), ' ');
}

TEST(Console, ControlCharactersMoveTheCursorInsideTheWindow) {
  struct Case {
    const char* name;
    const char* text;
    int x, y;  // window-relative cursor afterwards
    std::string row1;
  } cases[] = {
      {"line feed keeps the column", "ab\ncd", 5, 2, "ab   "},
      {"carriage return goes to the left edge", "ab\rc", 2, 1, "cb   "},
      {"backspace stops at the left edge", "a\b\bx", 2, 1, "x    "},
      {"bell writes nothing", "a\ab", 3, 1, "ab   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBackend mem;
    con::window(10, 5, 14, 7);
    EXPECT_EQ(con::wherex(), 1);  // a new window puts the cursor in its top-left cell
    EXPECT_EQ(con::wherey(), 1);
    con::cputs(c.text);
    EXPECT_EQ(con::wherex(), c.x);
    EXPECT_EQ(con::wherey(), c.y);
    EXPECT_EQ(mem.text_at(10, 5, 5), c.row1);
  }
}

TEST(Console, RectangleCopiesUseAbsoluteCoordinates) {
  MemoryBackend mem;
  con::gotoxy(5, 5);
  con::textattr(0x4E);
  con::cputs("xy");
  con::window(40, 10, 50, 12);  // the output window does not matter for gettext/puttext
  unsigned char buf[4];
  con::gettext(5, 5, 6, 5, buf);
  EXPECT_EQ(0, std::memcmp(buf, "x\x4Ey\x4E", 4));
  con::puttext(1, 25, 2, 25, buf);
  EXPECT_EQ(mem.text_at(1, 25, 2), "xy");
  EXPECT_EQ(mem.attr_at(2, 25), 0x4E);
  EXPECT_EQ(con::text_buffer()[(24 * 80 + 1) * 2], 'y');
  EXPECT_EQ(con::cell_at(2, 25), con::text_buffer() + (24 * 80 + 1) * 2);
  EXPECT_EQ(con::cell_at(2, 25)[1], 0x4E);
}

TEST(Console, ExtendedKeysArriveAsZeroThenScanCode) {
  MemoryBackend mem;
  mem.keys({'a', con::ext(con::kUp), con::kEsc});
  EXPECT_EQ(con::getch(), 'a');
  EXPECT_EQ(con::getch(), 0);
  EXPECT_EQ(con::getch(), con::kUp);
  EXPECT_EQ(con::getch(), con::kEsc);
  EXPECT_THROW(con::getch(), con::ScriptExhausted);
}

TEST(Console, WithoutABackendTheOwedScanCodeComesAndAWaitIsAFault) {
  {
    MemoryBackend mem;
    mem.keys({con::ext(con::kDown)});
    EXPECT_EQ(con::getch(), 0);
  }  // the backend is gone with the scan code still owed
  ASSERT_EQ(con::backend(), nullptr);
  EXPECT_EQ(con::getch(), con::kDown);
  // No keyboard can answer now: not an Esc that would quietly leave a screen, but a fault.
  EXPECT_THROW(con::getch(), con::NoKeyboard);
}

TEST(Console, CprintfReturnsTheLengthWrittenCutAt511Characters) {
  struct Case {
    const char* name;
    std::string text;
    int written;
  };
  const Case cases[] = {
      {"short", "abc", 3},
      {"empty", "", 0},
      {"one under the cut", std::string(511, 'x'), 511},
      {"longer than the buffer", std::string(600, 'y'), 511},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBackend mem;
    EXPECT_EQ(con::cprintf("%s", c.text.c_str()), c.written);
    // The cells show exactly that many characters from the top left, the rest stays blank.
    const int x = c.written % con::kColumns + 1, y = c.written / con::kColumns + 1;
    EXPECT_EQ(con::wherex(), x);
    EXPECT_EQ(con::wherey(), y);
    if (c.written > 0) {
      const int last = c.written - 1;
      EXPECT_EQ(mem.char_at(last % con::kColumns + 1, last / con::kColumns + 1),
                static_cast<unsigned char>(c.text[static_cast<std::size_t>(last)]));
    }
    EXPECT_EQ(mem.char_at(x, y), ' ');
  }
  // A NUL that %c puts inside the text ends what reaches the screen.
  MemoryBackend mem;
  EXPECT_EQ(con::cprintf("a%cb", 0), 1);
  EXPECT_EQ(mem.text_at(1, 1, 2), "a ");
}

TEST(Console, StandardOutputAppearsAtTheCursorLikeTeletypeOutput) {
  MemoryBackend mem;
  con::window(1, 24, 80, 25);
  con::textattr(0x1B);
  con::clrscr();
  con::window(1, 1, 80, 25);
  con::gotoxy(70, 25);
  con::stdout_write("\nWIN: put:Domain error");
  EXPECT_EQ(con::stdout_log(), "\nWIN: put:Domain error");
  // The newline on the last row scrolled the screen; the text keeps the cells' attributes.
  EXPECT_EQ(mem.text_at(1, 25, 21), "WIN: put:Domain error");
  EXPECT_EQ(mem.attr_at(1, 25), 0x1B);
  EXPECT_EQ(mem.attr_at(1, 24), 0x1B);
}

}  // namespace
