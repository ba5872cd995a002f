// The viewed file as UTF-8 for another program, converted block by block, so that a file of any
// size goes through in the same little memory. The result is pipe_text's over the whole file:
// CR LF becomes LF, TAB and LF stay, every other byte becomes its CP866 glyph.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

class Utf8Stream {
 public:
  // Appends the UTF-8 text of the next block of the file to `out`. A CR that ends the block
  // waits for the next one, which tells whether it begins a CR LF.
  void convert(std::string_view block, std::string& out);
  // Appends what the end of the file decides: a CR still waiting is a glyph.
  void finish(std::string& out);

 private:
  bool cr_waiting_ = false;
};

// Copies the file open on `in` to `out` as UTF-8, reading blocks of 256 KiB. False when a read
// or a write fails: `reason` holds the system's message and `writing` says which it was.
bool stream_utf8(int in, int out, std::string& reason, bool& writing);

}  // namespace viewer
