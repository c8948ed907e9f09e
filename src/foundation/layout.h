// Named little-endian fields at fixed offsets, described once per layout.
//
// Each layout (a record, a value type, the document header) is written as a
// field list macro. From it come an accessor class over a byte address and a
// descriptor table that the JSON dump and the tests walk. Bytes not named are
// reserved: the code keeps them as they are.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/bytes.h"

namespace q {

enum class FieldType : uint8_t {
  U8, I16, U16, I32, U32, Chars, Struct, I16Array, U16Array, I32Array, PointArray, StructArray
};

struct Layout;
struct FieldDesc {
  const char* name;
  FieldType type;
  uint16_t offset;
  uint16_t count;  // characters or array elements
  const Layout* sub;
};
struct Layout {
  const char* name;
  uint16_t size;
  std::span<const FieldDesc> fields;
};

template <class T>
constexpr FieldType fieldTypeOf() {
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::U8;
  if constexpr (std::is_same_v<T, int16_t>) return FieldType::I16;
  if constexpr (std::is_same_v<T, uint16_t>) return FieldType::U16;
  if constexpr (std::is_same_v<T, int32_t>) return FieldType::I32;
  return FieldType::U32;
}

template <class T>
constexpr FieldType arrayTypeOf() {
  if constexpr (std::is_same_v<T, int16_t>) return FieldType::I16Array;
  if constexpr (std::is_same_v<T, uint16_t>) return FieldType::U16Array;
  return FieldType::I32Array;
}

// A single byte.
class ByteField {
 public:
  explicit ByteField(uint8_t* p) : p_(p) {}
  operator uint8_t() const { return *p_; }
  ByteField& operator=(uint8_t v) {
    *p_ = v;
    return *this;
  }

 private:
  uint8_t* p_;
};

// A fixed-size, zero-terminated character field (Windows-1252 bytes).
class CharsField {
 public:
  CharsField(uint8_t* p, size_t n) : p_(p), n_(n) {}
  std::string_view view() const {
    const char* c = reinterpret_cast<const char*>(p_);
    return std::string_view(c, strnlen(c, n_));
  }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }
  // Copies at most n-1 bytes and zero-fills the rest.
  CharsField& operator=(std::string_view s) {
    size_t k = std::min(s.size(), n_ - 1);
    std::memcpy(p_, s.data(), k);
    std::memset(p_ + k, 0, n_ - k);
    return *this;
  }
  size_t capacity() const { return n_; }
  uint8_t* data() const { return p_; }

 private:
  uint8_t* p_;
  size_t n_;
};

// The accessor base: a byte address with the layout's size.
struct LayoutRef {
  uint8_t* p = nullptr;
  explicit operator bool() const { return p != nullptr; }
};

// Copies one embedded value onto another of the same layout, reserved bytes
// included.
template <class R>
void CopyValue(R to, R from) {
  std::memcpy(to.p, from.p, R::kSize);
}

}  // namespace q

// Field list entry kinds, expanded twice: into accessors and descriptors.
//   S(name, type, offset)        scalar
//   C(name, offset, chars)       character field
//   T(name, RefType, offset)     embedded value type
//   A(name, type, offset, n)     array of scalars
//   P(name, offset, n)           array of (i32 x, i32 y) points
//   R(name, RefType, offset, n)  array of embedded value types
#define QL_ACCESS_S(name, T_, off) \
  ::q::LeField<T_> name() const { return ::q::LeField<T_>(p + (off)); }
#define QL_ACCESS_B(name, off) \
  ::q::ByteField name() const { return ::q::ByteField(p + (off)); }
#define QL_ACCESS_C(name, off, n) \
  ::q::CharsField name() const { return ::q::CharsField(p + (off), (n)); }
#define QL_ACCESS_T(name, R, off) \
  R name() const { return R{p + (off)}; }
#define QL_ACCESS_A(name, T_, off, n) \
  ::q::LeField<T_> name(int i) const { return ::q::LeField<T_>(p + (off) + sizeof(T_) * i); }
#define QL_ACCESS_P(name, off, n)                                                              \
  ::q::LeField<int32_t> name##X(int i) const { return ::q::LeField<int32_t>(p + (off) + 8 * i); } \
  ::q::LeField<int32_t> name##Y(int i) const { return ::q::LeField<int32_t>(p + (off) + 8 * i + 4); }

#define QL_ACCESS_R(name, R_, off, n) \
  R_ name(int i) const { return R_{p + (off) + R_::kSize * i}; }

#define QL_DESC_S(name, T_, off) {#name, ::q::fieldTypeOf<T_>(), (off), 1, nullptr},
#define QL_DESC_B(name, off) {#name, ::q::FieldType::U8, (off), 1, nullptr},
#define QL_DESC_C(name, off, n) {#name, ::q::FieldType::Chars, (off), (n), nullptr},
#define QL_DESC_T(name, R, off) {#name, ::q::FieldType::Struct, (off), 1, &R::layout()},
#define QL_DESC_A(name, T_, off, n) {#name, ::q::arrayTypeOf<T_>(), (off), (n), nullptr},
#define QL_DESC_P(name, off, n) {#name, ::q::FieldType::PointArray, (off), (n), nullptr},
#define QL_DESC_R(name, R_, off, n) {#name, ::q::FieldType::StructArray, (off), (n), &R_::layout()},

// Declares `struct Name : LayoutRef` with accessors, its size and its layout.
#define QL_DECLARE(Name, SIZE, FIELDS)                                                       \
  struct Name : ::q::LayoutRef {                                                             \
    static constexpr uint16_t kSize = (SIZE);                                                \
    Name() = default;                                                                        \
    explicit Name(uint8_t* bytes) { p = bytes; }                                             \
    FIELDS(QL_ACCESS_S, QL_ACCESS_B, QL_ACCESS_C, QL_ACCESS_T, QL_ACCESS_A, QL_ACCESS_P, QL_ACCESS_R)     \
    static const ::q::Layout& layout();                                                      \
  };

// Defines the layout table (in one .cpp).
#define QL_DEFINE(Name, FIELDS)                                                                 \
  const ::q::Layout& Name::layout() {                                                           \
    static const ::q::FieldDesc fields[] = {                                                    \
        FIELDS(QL_DESC_S, QL_DESC_B, QL_DESC_C, QL_DESC_T, QL_DESC_A, QL_DESC_P, QL_DESC_R)};             \
    static const ::q::Layout l{#Name, Name::kSize, fields};                                     \
    return l;                                                                                   \
  }
