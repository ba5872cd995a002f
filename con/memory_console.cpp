// The memory backend of the console, for tests.
#include "con/memory_console.h"

#include "record/cp866.h"

namespace con {

MemoryBackend::MemoryBackend() {
  reset();
  set_backend(this);
}

// The delegated constructor has reset the model by the time it is resized.
MemoryBackend::MemoryBackend(Size size) : MemoryBackend() { resize_screen(size); }

MemoryBackend::~MemoryBackend() {
  // A backend installed since then stays in place.
  if (backend() == this) set_backend(nullptr);
}

void MemoryBackend::keys(std::initializer_list<int> codes) { script_.insert(script_.end(), codes); }

void MemoryBackend::type(const std::string& text) {
  // Unsigned, so bytes from 0x80 up become codes 128..255, not negative ones.
  for (unsigned char c : text) script_.push_back(c);
}

void MemoryBackend::resize(Size size) {
  // Each call adds one entry to both queues, which lets read_key pair them by order alone.
  script_.push_back(ext(kResize));
  resizes_.push_back(size);
}

int MemoryBackend::read_key(const Screen&) {
  // Counted before the throw, so a wait that finds the script empty counts too.
  ++waits;
  if (script_.empty()) throw ScriptExhausted();
  const int key = script_.front();
  script_.pop_front();
  // With no size queued, as when keys() scripted the code, the key is returned without a resize.
  if (key == ext(kResize) && !resizes_.empty()) {
    resize_screen(resizes_.front());
    resizes_.pop_front();
  }
  return key;
}

unsigned char MemoryBackend::char_at(int x, int y) {
  return screen().cells[static_cast<std::size_t>(cell_offset(x, y, screen().columns))];
}

unsigned char MemoryBackend::attr_at(int x, int y) {
  // A cell is two bytes, the character and then its attribute.
  return screen().cells[static_cast<std::size_t>(cell_offset(x, y, screen().columns) + 1)];
}

std::string MemoryBackend::text_at(int x, int y, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(char_at(x + i, y));
  return out;
}

std::string MemoryBackend::utf8_at(int x, int y, int width) {
  return cp866::to_utf8(text_at(x, y, width));
}

}  // namespace con
