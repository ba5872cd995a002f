// The viewed file's bytes: a read-only mapping, or blocks read as they are asked for.
#include "viewer/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace viewer {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

std::unique_ptr<FileBytes> FileBytes::open(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    reason = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FileBytes> bytes(new FileBytes);
  bytes->fd_ = fd;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map =
        ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      bytes->mapped_ = static_cast<const char*>(map);
      bytes->size_ = static_cast<std::uint64_t>(st.st_size);
      bytes->at_end_ = true;
      ::close(fd);
      bytes->fd_ = -1;
      return bytes;
    }
  }
  // Not mappable: read as far as the first look needs, so that a file that opens but does not
  // read (a folder on some systems, a device) is named now, as one that does not open.
  bytes->fetch(1);
  if (bytes->kept_.empty() && !bytes->read_error_.empty()) {
    reason = bytes->read_error_;
    return nullptr;
  }
  return bytes;
}

FileBytes::~FileBytes() {
  if (mapped_) ::munmap(const_cast<char*>(mapped_), static_cast<std::size_t>(size_));
  if (fd_ >= 0) ::close(fd_);
}

void FileBytes::fetch(std::uint64_t end) {
  while (!at_end_ && kept_.size() < end) {
    const std::size_t old = kept_.size();
    kept_.resize(old + kBlock);
    const ssize_t n = ::read(fd_, kept_.data() + old, kBlock);
    kept_.resize(old + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_error_ = std::strerror(errno);
    at_end_ = true;
    ::close(fd_);
    fd_ = -1;
  }
}

void FileBytes::release(std::uint64_t begin, std::uint64_t end) {
  if (!mapped_) return;
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  begin = (begin + page - 1) / page * page;  // only whole pages inside the range
  end = end / page * page;
  if (end > begin)
    ::madvise(const_cast<char*>(mapped_) + begin, static_cast<std::size_t>(end - begin),
              MADV_DONTNEED);
}

}  // namespace viewer
