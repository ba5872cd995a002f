// The medium files: open or create them at start-up, load and store the record, close them.
#include "record/medium_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "record/record.h"

namespace {

using RecordBytes = unsigned char[kRecordBytes];

// The file holds little-endian singles whatever the machine; bit_cast keeps every bit, so NaN
// payloads and infinities go to and from the file unchanged.
void encode(const float (&record)[kRecordSlots], RecordBytes& out) {
  for (int i = 0; i < kRecordSlots; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(record[i]);
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

void decode(const RecordBytes& in, float (&record)[kRecordSlots]) {
  for (int i = 0; i < kRecordSlots; ++i) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= std::uint32_t{in[4 * i + b]} << (8 * b);
    record[i] = std::bit_cast<float>(bits);
  }
}

// Writes the whole record at offset 0. Returns 0, or the errno of the failure. On a regular
// file this is one pwrite; the loop only matters after an interrupted or partial write.
int write_record(int fd, const RecordBytes& bytes) {
  std::size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t n = ::pwrite(fd, bytes + done, sizeof bytes - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::string failure(const char* what, const char* name, const char* where, int err) {
  return std::string("cannot ") + what + " the medium file " + name + where + ": " +
         std::strerror(err);
}

// Opens the medium file `name` of the current folder, creating it with the initial record
// when it is not there. Only the current folder counts: a file of that name further along PATH
// would not be the one this program opens. Found files are neither truncated nor rewritten.
std::string open_or_create(const char* name, int& handle) {
  for (int attempt = 0;; ++attempt) {
    const int fd = ::open(name, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      handle = fd;
      return {};
    }
    if (errno == EINTR) continue;
    if (errno != ENOENT) return failure("open", name, " for reading and writing", errno);

    // The archive attribute of DOS has no meaning here; the file gets the usual mode of a data
    // file, narrowed by the umask.
    const int created = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created < 0) {
      // A file that appeared meanwhile is opened instead; a name that stays unopenable yet
      // exists (a dangling symbolic link) is reported rather than tried for ever.
      if ((errno == EEXIST || errno == EINTR) && attempt < 3) continue;
      return failure("create", name, " in the current folder", errno);
    }
    RecordBytes bytes;
    encode(ISX_INITIAL, bytes);
    if (const int err = write_record(created, bytes)) {
      // Leave no half-written file behind to be taken for a stored record at the next start.
      ::close(created);
      ::unlink(name);
      return failure("write", name, "", err);
    }
    handle = created;
    return {};
  }
}

}  // namespace

MediumFiles::~MediumFiles() { close_medium_files(*this); }

std::string prepare_medium_files(MediumFiles& files) {
  for (int i = 0; i < kMedia; ++i) {
    if (files.H[i] >= 0) continue;
    if (std::string why = open_or_create(FILES[i], files.H[i]); !why.empty()) return why;
  }
  return {};
}

void load_medium(const MediumFiles& files, int medium) {
  if (medium < 0 || medium >= kMedia || files.H[medium] < 0) return;
  // Read over the record's own bytes, so that a short file replaces only the leading ones.
  RecordBytes bytes;
  encode(ISX, bytes);
  std::size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t n =
        ::pread(files.H[medium], bytes + done, sizeof bytes - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  decode(bytes, ISX);
}

bool store_medium(const MediumFiles& files, int medium) {
  if (medium < 0 || medium >= kMedia || files.H[medium] < 0) return false;
  RecordBytes bytes;
  encode(ISX, bytes);
  return write_record(files.H[medium], bytes) == 0;
}

void close_medium_files(MediumFiles& files) {
  for (int& h : files.H) {
    if (h >= 0) ::close(h);
    h = -1;
  }
}

void encode_record(const Record& record, unsigned char (&bytes)[kRecordBytes]) {
  encode(record, bytes);
}

void decode_record(const unsigned char (&bytes)[kRecordBytes], Record& record) {
  decode(bytes, record);
}
