/*
 * Writes a chart document as JSON by walking the layout tables of its records, so the field names
 * and offsets come from those tables and not from code here. DumpChartJson sets the order of the
 * sections, while `fields` and `field` call each other to descend into nested structs. They all
 * append to one Json writer, which places the commas but does not check nesting, so each open
 * needs a matching close. Stored text is Windows-1252 and becomes UTF-8 on the way out.
 */
#include "app/json_dump.h"

#include <cstdio>
#include <cstring>

#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"

namespace q {
namespace {

// Code points of 0x80..0x9F; 0 where Windows-1252 leaves the byte undefined
// (those keep their Latin-1 meaning, a C1 control).
// clang-format off
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};
// clang-format on

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes are enough because kHigh holds 16-bit values. For example, 0x20AC becomes E2 82
    // AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Two flags replace a stack of open containers: first_ says that no comma is due yet, and
// afterKey_ that the next value belongs to a key. Writing key a, number 1, key b, open and close
// of an array gives "a":1,"b":[].
class Json {
 public:
  std::string out;

  void key(const char* k) {
    comma();
    string(k);
    out += ':';
    first_ = true;
    afterKey_ = true;
  }
  void open(char c) {
    comma();
    out += c;
    first_ = true;
  }
  void close(char c) {
    out += c;
    // The closed container is itself an element of its parent, so whatever follows needs a comma,
    // even if the container was empty.
    first_ = false;
  }
  void number(int64_t v) {
    comma();
    out += std::to_string(v);
  }
  void text(std::string_view cp1252) {
    comma();
    string(Cp1252ToUtf8(cp1252));
  }

 private:
  bool first_ = true;
  bool afterKey_ = false;

  void comma() {
    if (afterKey_) {
      afterKey_ = false;
      first_ = false;
      return;
    }
    if (!first_) out += ',';
    first_ = false;
  }
  void string(std::string_view utf8) {
    out += '"';
    // Read as unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and get escaped as
    // control characters.
    for (unsigned char c : utf8) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  }
};

// Array types read a single element, so the caller passes that element's address. The 64-bit
// result holds signed and unsigned 32-bit values alike.
int64_t scalar(FieldType t, const uint8_t* p) {
  switch (t) {
    case FieldType::U8: return p[0];
    case FieldType::I16:
    case FieldType::I16Array: return rdI16(p, 0);
    case FieldType::U16:
    case FieldType::U16Array: return rdU16(p, 0);
    case FieldType::I32:
    case FieldType::I32Array: return rdI32(p, 0);
    default: return rdU32(p, 0);
  }
}

int width(FieldType t) {
  switch (t) {
    case FieldType::I16Array:
    case FieldType::U16Array: return 2;
    default: return 4;
  }
}

void fields(Json& j, const Layout& layout, const uint8_t* base);

void field(Json& j, const FieldDesc& f, const uint8_t* base) {
  const uint8_t* p = base + f.offset;
  j.key(f.name);
  switch (f.type) {
    case FieldType::Chars: {
      const char* c = reinterpret_cast<const char*>(p);
      // A text that fills its field may have no ending zero, so the search stops at the field's
      // size.
      j.text(std::string_view(c, strnlen(c, f.count)));
      break;
    }
    case FieldType::Struct:
      j.open('{');
      fields(j, *f.sub, p);
      j.close('}');
      break;
    case FieldType::StructArray:
      j.open('[');
      for (int i = 0; i < f.count; ++i) {
        j.open('{');
        fields(j, *f.sub, p + static_cast<size_t>(f.sub->size) * i);
        j.close('}');
      }
      j.close(']');
      break;
    case FieldType::PointArray:
      j.open('[');
      for (int i = 0; i < f.count; ++i) {
        j.open('[');
        // A point is two 32-bit numbers, 8 bytes in all: point 2 is read at offsets 16 and 20.
        j.number(rdI32(p, 8u * i));
        j.number(rdI32(p, 8u * i + 4));
        j.close(']');
      }
      j.close(']');
      break;
    case FieldType::I16Array:
    case FieldType::U16Array:
    case FieldType::I32Array:
      j.open('[');
      for (int i = 0; i < f.count; ++i) j.number(scalar(f.type, p + width(f.type) * i));
      j.close(']');
      break;
    default: j.number(scalar(f.type, p));
  }
}

void fields(Json& j, const Layout& layout, const uint8_t* base) {
  for (const FieldDesc& f : layout.fields) field(j, f, base);
}

void list(Json& j, const char* name, ListHandle handle, const Layout& layout, bool pictures) {
  j.key(name);
  j.open('[');
  ListBinding records(handle);
  for (int32_t i = 0; i < records.count(); ++i) {
    const uint8_t* r = records[i];
    // Skipped records leave no gap, so a position in the JSON array can be lower than the record's
    // index in the list.
    if (!r) continue;
    j.open('{');
    fields(j, layout, r);
    int16_t length = rdI16(r, 0);
    // A record's first field is its whole length, and any text follows the fixed part. With a
    // layout of 40 bytes and a length of 52, at most 12 bytes are read, ending at the first zero.
    if (length > static_cast<int16_t>(layout.size)) {
      const char* t = reinterpret_cast<const char*>(r + layout.size);
      j.key("text");
      j.text(std::string_view(t, strnlen(t, static_cast<size_t>(length - layout.size))));
    }
    if (pictures) {
      j.key("pictureBytes");
      j.number(MemSize(PictureRecord(const_cast<uint8_t*>(r)).pictureData()));
    }
    j.close('}');
  }
  j.close(']');
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80]) cp = kHigh[c - 0x80];
    appendUtf8(out, cp);
  }
  return out;
}

std::string DumpChartJson(ChartDocRef doc) {
  Json j;
  j.open('{');
  j.key("header");
  j.open('{');
  fields(j, ChartHeader::layout(), doc.headerBytes());
  j.close('}');
  j.key("document");
  j.open('{');
  fields(j, ChartDocRef::memoryLayout(), doc.p);
  j.close('}');
  // Timeline charts keep bars in the box list, with a layout of their own, so the kind must be
  // known before the list is written.
  bool timeline = IsTimelineKind(doc.chartKind());
  if (timeline) {
    j.key("timeline");
    if (uint8_t* t = MemLock(doc.timeline())) {
      j.open('{');
      fields(j, TimelineHeader::layout(), t);
      j.close('}');
      MemUnlock(doc.timeline());
    } else {
      // The key is already written and needs a value, so a failed lock gives an empty object.
      j.open('{');
      j.close('}');
    }
  }
  list(j, "boxes", doc.boxes(), timeline ? TimelineBarRecord::layout() : BoxRecord::layout(),
       false);
  list(j, "captions", doc.captions(), CaptionRecord::layout(), false);
  list(j, "pictures", doc.pictures(), PictureRecord::layout(), true);
  list(j, "events", doc.events(), EventRecord::layout(), false);
  j.close('}');
  j.out += '\n';
  return j.out;
}

}  // namespace q
