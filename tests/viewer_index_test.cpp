// The viewed file read lazily: the line index over a file of tens of megabytes, the index and
// the screen over tricky line ends, what cannot be mapped (a pipe, a /proc file), the search
// across its windows, and the pipe mode's block-by-block UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "con/memory_console.h"
#include "tests/work_folder.h"
#include "viewer/document.h"
#include "viewer/file_bytes.h"
#include "viewer/line_index.h"
#include "viewer/pager.h"
#include "viewer/search.h"
#include "viewer/utf8_stream.h"

namespace {

std::string write(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
  return name;
}

std::unique_ptr<viewer::FileBytes> open(const std::string& path) {
  std::string reason;
  auto bytes = viewer::FileBytes::open(path, reason);
  EXPECT_TRUE(bytes) << path << ": " << reason;
  return bytes;
}

// ---- A large file ------------------------------------------------------------------------

// Line n of the large file: its number, then a length that varies with n (0 to 200 bytes
// more), a TAB every 7th line, CR LF on even lines and LF on odd ones.
std::string big_line(std::int64_t n) {
  std::string text = "line " + std::to_string(n) + (n % 7 == 0 ? "\t" : " ");
  text.append(static_cast<std::size_t>((n * 37) % 201), static_cast<char>('a' + n % 26));
  return text;
}
std::string big_line_end(std::int64_t n) { return n % 2 ? "\n" : "\r\n"; }

class LargeFile : public ::testing::Test {
 protected:
  static constexpr std::int64_t kLines = 300'000;  // about 33 MB

  void SetUp() override {
    std::ofstream out("big.dat", std::ios::binary);
    std::string block;
    for (std::int64_t n = 0; n < kLines; ++n) {
      block += big_line(n) + big_line_end(n);
      if (block.size() > (1 << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
    out.close();
    bytes_ = open("big.dat");
  }

  WorkFolder folder_{"orifice-index"};
  std::unique_ptr<viewer::FileBytes> bytes_;
};

TEST_F(LargeFile, LinesAreFoundAtTheStartTheMiddleAndTheEnd) {
  ASSERT_TRUE(bytes_);
  ASSERT_TRUE(bytes_->mapped());
  EXPECT_GT(bytes_->known_size(), 30u << 20);
  viewer::LineIndex index(*bytes_);

  // The first screen reads no more than the first megabyte or so.
  ASSERT_TRUE(index.has_line(23));
  EXPECT_FALSE(index.complete());
  EXPECT_LT(index.count(), 20'000);
  for (std::int64_t n = 0; n < 24; ++n) ASSERT_EQ(index.line(n), big_line(n)) << n;

  // The middle, forward and backward in any order.
  for (std::int64_t n : {150'000, 149'999, 150'001, 64 * 1000, 64 * 1000 - 1, 200'003, 3}) {
    ASSERT_TRUE(index.has_line(n)) << n;
    ASSERT_EQ(index.line(n), big_line(n)) << n;
  }
  EXPECT_FALSE(index.complete());

  // The end.
  EXPECT_FALSE(index.has_line(kLines));
  EXPECT_TRUE(index.complete());
  EXPECT_EQ(index.count(), kLines);
  for (std::int64_t n = kLines - 30; n < kLines; ++n) ASSERT_EQ(index.line(n), big_line(n)) << n;

  // Offsets back to lines: the first byte, one inside, the line end's own bytes.
  std::uint64_t offset = 0;
  for (std::int64_t n = 0; n < 1000; ++n) {
    const std::uint64_t start = index.line_start(n);
    ASSERT_EQ(start, offset) << n;
    ASSERT_EQ(index.line_at(start), n);
    ASSERT_EQ(index.line_at(start + big_line(n).size()), n) << "its line end";
    offset += big_line(n).size() + big_line_end(n).size();
  }
  EXPECT_EQ(index.line_at(bytes_->available() - 1), kLines - 1);

  // The widest: 200 letters after "line 12345 " (or its TAB to column 16).
  std::int64_t widest = 0;
  for (std::int64_t n = 0; n < kLines; ++n) {
    const std::string text = big_line(n);
    widest = std::max<std::int64_t>(widest, viewer::advance_columns(0, text.data(), text.size()));
  }
  EXPECT_EQ(index.widest(), widest);

  // A mark every 64 lines at most: memory a small part of the file's.
  EXPECT_LE(index.marks(), static_cast<std::size_t>(kLines / 64 + 2));
  EXPECT_GE(index.marks(), static_cast<std::size_t>(kLines / 64));
}

TEST_F(LargeFile, BeforeTheEndIsReadTheStatusLineSaysHowFarIn) {
  ASSERT_TRUE(bytes_);
  viewer::LineIndex index(*bytes_);
  viewer::Pager pager(" big.dat", index);
  viewer::Frame frame;
  const auto status = [&] {
    pager.layout({80, 25});
    pager.draw(frame);
    return frame.text_at(1, 25, 80);
  };
  // The share of the file's bytes up to the end of the last line shown.
  const auto percent = [&](std::int64_t lines) {
    std::uint64_t offset = 0;
    for (std::int64_t n = 0; n < lines; ++n) offset += big_line(n).size() + big_line_end(n).size();
    return std::to_string(offset * 100 / bytes_->known_size()) + "%";
  };
  EXPECT_NE(status().find(" big.dat  \xe1\xe2\xe0\xae\xaa\xa8 1-24  " + percent(24) + " "),
            std::string::npos)
      << status();  // "строки 1-24  0%"
  for (const char c : std::string("150000g")) pager.press(c);
  EXPECT_NE(status().find(" 150000-150023  " + percent(150'023) + " "), std::string::npos)
      << status();
  EXPECT_FALSE(index.complete()) << "the lines so far only";
  pager.press('G');
  EXPECT_NE(status().find(" 299977-300000 \xa8\xa7 300000 "), std::string::npos) << status();
}

TEST_F(LargeFile, SearchAndTheEndThroughThePager) {
  ASSERT_TRUE(bytes_);
  viewer::LineIndex index(*bytes_);
  viewer::Pager pager(" big.dat", index);
  pager.layout({80, 25});
  // Line numbers count from 1 on the screen; big_line counts from 0.
  for (const char c : std::string("/line 250000\r")) pager.press(static_cast<unsigned char>(c));
  EXPECT_EQ(pager.top(), 250'000);
  pager.press('n');  // "line 2500000" does not exist, nor does "line 250000" again
  EXPECT_EQ(pager.top(), 250'000);
  pager.press('G');
  EXPECT_EQ(pager.top(), kLines - 24);
  for (const char c : std::string("?line 140\t\r")) pager.press(static_cast<unsigned char>(c));
  EXPECT_EQ(pager.top(), 140);  // the only "line 140" with a TAB after it
  viewer::Frame frame;
  pager.draw(frame);
  EXPECT_EQ(frame.text_at(1, 1, 17), "line 140        k");
  EXPECT_NE(frame.text_at(1, 25, 80).find("141-164 "), std::string::npos)
      << frame.text_at(1, 25, 80);
}

// ---- Tricky line ends: the same lines and screen as screen_lines -------------------------

TEST(LazyLines, TheIndexAndTheScreenAgreeWithScreenLines) {
  WorkFolder folder("orifice-lines");
  const std::string cases[] = {
      "",
      "\r\n",
      "\n",
      "ab\r\ncd\r\n",
      "ab\ncd",
      "a\n\n\r\nb\n",
      "a\rb\r\r\n",
      "a\r",
      "\r",
      "\r\r\n\r",
      "\tx\n\t\t\r\n12345678\tx",
      std::string("\x01\x7F\0z\n", 5),
      std::string(200, 'w') + "\r\n" + std::string(79, 'v') + "\t!",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
    const std::vector<std::string> lines = viewer::screen_lines(bytes);
    write("t.dat", bytes);
    auto file = open("t.dat");
    viewer::LineIndex index(*file);
    index.read_all();
    ASSERT_EQ(index.count(), static_cast<std::int64_t>(lines.size()));
    std::int64_t widest = 0;
    for (const std::string& l : lines) widest = std::max<std::int64_t>(widest, l.size());
    EXPECT_EQ(index.widest(), widest);

    con::MemoryBackend mem;
    mem.keys({con::kEsc});
    ASSERT_EQ(viewer::run("t.dat"), 0);
    for (int y = 1; y <= viewer::kTextRows; ++y) {
      std::string want =
          y <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(y - 1)] : "";
      want.resize(con::kColumns, ' ');
      ASSERT_EQ(con::MemoryBackend::text_at(1, y, con::kColumns), want) << y;
    }
  }
}

// ---- What cannot be mapped ---------------------------------------------------------------

TEST(UnmappedFiles, APipeIsReadInBlocksAsFarAsNeeded) {
  WorkFolder folder("orifice-fifo");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::string text;
  for (int n = 0; n < 200'000; ++n) text += "row " + std::to_string(n) + "\r\n";
  std::thread writer([&] {
    const int fd = ::open("fifo", O_WRONLY);
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  auto bytes = open("fifo");
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes->mapped());
  EXPECT_EQ(bytes->known_size(), 0u);
  viewer::LineIndex index(*bytes);
  ASSERT_TRUE(index.has_line(10));
  EXPECT_EQ(index.line(10), "row 10");
  EXPECT_LT(bytes->available(), text.size()) << "the first lines read the whole pipe";
  ASSERT_TRUE(index.has_line(199'999));
  EXPECT_EQ(index.line(199'999), "row 199999");
  EXPECT_EQ(index.line(123'456), "row 123456");
  EXPECT_FALSE(index.has_line(200'000));
  EXPECT_EQ(index.count(), 200'000);
  EXPECT_EQ(bytes->available(), text.size());
  EXPECT_EQ(viewer::Pattern("row 4444\r").find_forward(*bytes, 0), text.find("row 4444\r"));
  writer.join();
}

TEST(UnmappedFiles, AProcFileWhoseSizeReadsAsZero) {
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  auto bytes = open("/proc/self/status");
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes->mapped());
  viewer::LineIndex index(*bytes);
  ASSERT_TRUE(index.has_line(0));
  EXPECT_EQ(index.line(0).substr(0, 5), "Name:");
  index.read_all();
  EXPECT_GT(index.count(), 5);
}

TEST(UnmappedFiles, WhatCannotBeOpenedIsNamed) {
  WorkFolder folder("orifice-open");
  struct Case {
    const char* name;
    std::string path;
    int error;
  } cases[] = {{"missing", "none.dat", ENOENT}, {"a folder", ".", EISDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_FALSE(viewer::FileBytes::open(c.path, reason));
    EXPECT_EQ(reason, std::strerror(c.error));
  }
  // An empty file has no bytes to map and no lines.
  write("empty.dat", "");
  auto bytes = open("empty.dat");
  ASSERT_TRUE(bytes);
  viewer::LineIndex index(*bytes);
  EXPECT_FALSE(index.has_line(0));
  EXPECT_TRUE(index.complete());
  EXPECT_EQ(index.count(), 0);
}

// ---- The search's windows ----------------------------------------------------------------

TEST(SearchWindows, MatchesAcrossTheMegabyteWindowsAreFoundBothWays) {
  WorkFolder folder("orifice-search");
  constexpr std::size_t kMiB = 1 << 20;
  std::string bytes(3 * kMiB + 100, '.');
  // One match straddling each window edge, one at the very start and one at the very end.
  const std::vector<std::size_t> at = {0, kMiB - 3, 2 * kMiB - 1, 3 * kMiB - 5, bytes.size() - 6};
  for (std::size_t a : at) bytes.replace(a, 6, "\x8f\xab\xae\xe2\xad\xae");  // "Плотно"
  write("w.dat", bytes);
  auto file = open("w.dat");
  ASSERT_TRUE(file);
  struct Case {
    const char* name;
    viewer::Pattern pattern;
  } cases[] = {
      {"exact", viewer::Pattern("\x8f\xab\xae\xe2\xad\xae")},
      {"either case", viewer::Pattern("\xaf\xab\xae\xe2\xad\xae")},  // "плотно"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> forward, backward;
    for (std::uint64_t from = 0;;) {
      const std::uint64_t found = c.pattern.find_forward(*file, from);
      if (found == viewer::Pattern::kNone) break;
      forward.push_back(found);
      from = found + 1;
    }
    for (std::uint64_t end = bytes.size();;) {
      const std::uint64_t found = c.pattern.find_backward(*file, end);
      if (found == viewer::Pattern::kNone) break;
      backward.insert(backward.begin(), found);
      end = found + 5;  // a match must end by `end`: the one found does not fit any more
    }
    EXPECT_EQ(forward, at);
    EXPECT_EQ(backward, at);
  }
  EXPECT_EQ(viewer::Pattern("\x8f\xab\xae\xe2\xad\xae").find_forward(*file, bytes.size() - 5),
            viewer::Pattern::kNone);
  EXPECT_EQ(viewer::Pattern("\xaf\xab\xae\xe2\xad\xae").find_forward(*file, 0), 0u);
  EXPECT_EQ(viewer::Pattern("\x8f\xcb\xae").find_forward(*file, 0), viewer::Pattern::kNone);
}

TEST(SearchWindows, FoldingTheFileAgreesWithTheLowerCaseOfEveryByte) {
  // Every byte twice and seven more: the sixteen-byte steps and the bytes after them. A text
  // without capitals finds byte c exactly where c's lower case is the text's byte.
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (int c = 0; c < 256; ++c) text += static_cast<char>((c * 7 + round) % 256);
  text += "\x80\x9f\xf0\xf7Zz\xa0";
  for (int b = 0; b < 256; ++b) {
    const unsigned char low = viewer::lower_866(static_cast<unsigned char>(b));
    const viewer::Pattern pattern(std::string(1, static_cast<char>(low)));
    ASSERT_TRUE(pattern.ignores_case()) << b;
    std::vector<std::pair<std::size_t, std::size_t>> want;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (viewer::lower_866(static_cast<unsigned char>(text[i])) == low)
        want.emplace_back(i, i + 1);
    ASSERT_EQ(pattern.in_line(text), want) << b;
  }
}

// ---- Pipe mode ---------------------------------------------------------------------------

// The stream's result for `bytes` cut into blocks at `cuts`.
std::string streamed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  viewer::Utf8Stream stream;
  std::string out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    stream.convert(std::string_view(bytes).substr(from, cut - from), out);
    from = cut;
  }
  stream.convert(std::string_view(bytes).substr(from), out);
  stream.finish(out);
  return out;
}

TEST(PipeStream, BlockByBlockItIsPipeTextOfTheWhole) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  const std::string cases[] = {
      "",
      "\r",
      "\r\n",
      "\n",
      "a\r",
      "a\r\n",
      "\r\r\n",
      "\r\r",
      "a\rb",
      "\r\n\r\n\r",
      "\t\x01\x7f\r\x0d\n\xb3\xda",
      all_bytes,
      all_bytes + "\r" + all_bytes + "\r\n",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 20)));
    const std::string want = viewer::pipe_text(bytes);
    EXPECT_EQ(streamed(bytes, {}), want);
    // Cut once anywhere (a CR at the end of one block, its LF at the start of the next), and
    // into blocks of one byte, empty blocks between them.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_EQ(streamed(bytes, {cut}), want) << "cut at " << cut;
    std::vector<std::size_t> every;
    for (std::size_t i = 0; i <= bytes.size(); ++i) every.insert(every.end(), {i, i});
    EXPECT_EQ(streamed(bytes, every), want);
  }
}

TEST(PipeStream, AFileOfSeveralBlocksGoesThroughWhole) {
  WorkFolder folder("orifice-pipe");
  std::mt19937 random(866);
  std::string bytes(3 * 256 * 1024 + 77, '\0');
  for (char& c : bytes) {
    const unsigned r = random() % 16;
    c = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>(random());
  }
  bytes[256 * 1024 - 1] = '\r';  // a CR LF across the first blocks' edge
  bytes[256 * 1024] = '\n';
  bytes.back() = '\r';
  write("in.dat", bytes);
  const int in = ::open("in.dat", O_RDONLY);
  const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  std::string reason;
  bool writing = false;
  EXPECT_TRUE(viewer::stream_utf8(in, out, reason, writing)) << reason;
  ::close(in);
  ::close(out);
  std::ifstream result("out.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(result)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ(text, viewer::pipe_text(bytes));
}

TEST(PipeStream, AFailedReadOrWriteIsNamed) {
  WorkFolder folder("orifice-pipe-fail");
  write("in.dat", "abc\r\n");
  std::string reason;
  bool writing = true;
  // A folder opens but does not read.
  const int dir = ::open(".", O_RDONLY);
  const int null = ::open("/dev/null", O_WRONLY);
  EXPECT_FALSE(viewer::stream_utf8(dir, null, reason, writing));
  EXPECT_EQ(reason, std::strerror(EISDIR));
  EXPECT_FALSE(writing);
  // /dev/full takes no byte.
  const int in = ::open("in.dat", O_RDONLY);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_FALSE(viewer::stream_utf8(in, full, reason, writing));
  EXPECT_EQ(reason, std::strerror(ENOSPC));
  EXPECT_TRUE(writing);
  for (int fd : {dir, null, in, full}) ::close(fd);
}

}  // namespace
