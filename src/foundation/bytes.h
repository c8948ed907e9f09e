// Little-endian field access at explicit offsets. Every file layout and every
// record is read and written through these, never by casting a struct.
#pragma once
#include <cstdint>
#include <cstring>

namespace q {

inline uint16_t rdU16(const uint8_t* p, size_t off) {
  return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline int16_t rdI16(const uint8_t* p, size_t off) { return static_cast<int16_t>(rdU16(p, off)); }
inline uint32_t rdU32(const uint8_t* p, size_t off) {
  return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
         (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline int32_t rdI32(const uint8_t* p, size_t off) { return static_cast<int32_t>(rdU32(p, off)); }

inline void wrU16(uint8_t* p, size_t off, uint16_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void wrI16(uint8_t* p, size_t off, int16_t v) { wrU16(p, off, static_cast<uint16_t>(v)); }
inline void wrU32(uint8_t* p, size_t off, uint32_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
  p[off + 2] = static_cast<uint8_t>(v >> 16);
  p[off + 3] = static_cast<uint8_t>(v >> 24);
}
inline void wrI32(uint8_t* p, size_t off, int32_t v) { wrU32(p, off, static_cast<uint32_t>(v)); }

// A typed little-endian field inside a byte buffer; reads and writes in place.
// `box.x() = 5; int32_t v = box.x();`
template <class T>
class LeField {
 public:
  explicit LeField(uint8_t* p) : p_(p) {}
  operator T() const { return get(); }
  T get() const {
    if constexpr (sizeof(T) == 2)
      return static_cast<T>(rdU16(p_, 0));
    else
      return static_cast<T>(rdU32(p_, 0));
  }
  LeField& operator=(T v) {
    if constexpr (sizeof(T) == 2)
      wrU16(p_, 0, static_cast<uint16_t>(v));
    else
      wrU32(p_, 0, static_cast<uint32_t>(v));
    return *this;
  }
  LeField& operator=(const LeField& o) { return *this = o.get(); }
  LeField& operator+=(T v) { return *this = static_cast<T>(get() + v); }
  LeField& operator-=(T v) { return *this = static_cast<T>(get() - v); }
  uint8_t* data() const { return p_; }

 private:
  uint8_t* p_;
};

}  // namespace q
