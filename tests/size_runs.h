// Running `orifice size` in the test's process on files of the current (fresh) folder, and its
// CSV output read back as rows of named fields.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "shell/size_command.h"
#include "shell/table.h"

namespace size_runs {

inline std::string read_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

struct Ran {
  int status;
  std::string out, err;
};

inline Ran run_size(const std::vector<std::string>& args, const std::string& input = "") {
  write_text(".stdin", input);
  const int in = ::open(".stdin", O_RDONLY);
  const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int status = run_size_command(args, in, out, err);
  ::close(in);
  ::close(out);
  ::close(err);
  return {status, read_text(".stdout"), read_text(".stderr")};
}

// The output as rows of named fields.
struct Rows {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool has(const std::string& column) const {
    return std::find(header.begin(), header.end(), column) != header.end();
  }
  std::string at(std::size_t row, const std::string& column) const {
    for (std::size_t c = 0; c < header.size(); ++c)
      if (header[c] == column) return rows.at(row).at(c);
    ADD_FAILURE() << "no column " << column;
    return {};
  }
};

inline Rows parse(const std::string& csv) {
  Rows r;
  std::string_view rest = csv;
  std::vector<std::string_view> fields;
  std::string scratch;
  bool first = true;
  while (!rest.empty()) {
    std::size_t length = 0, open = 0;
    int lines = 0;
    std::size_t step = table::find_row_end(rest, &length, &lines, &open);
    EXPECT_NE(step, 0u) << "an output row without its line end";
    if (step == 0) step = rest.size();
    table::split_row(rest.substr(0, length), ',', &fields, &scratch);
    std::vector<std::string> row(fields.begin(), fields.end());
    if (first)
      r.header = row;
    else
      r.rows.push_back(row);
    first = false;
    rest.remove_prefix(step);
  }
  for (const auto& row : r.rows) EXPECT_EQ(row.size(), r.header.size());
  return r;
}

}  // namespace size_runs
