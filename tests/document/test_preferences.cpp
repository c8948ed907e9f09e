/*
 * Sends a 480-byte preferences block through a real chart.dat in a temporary folder and checks
 * what loading makes of it. Tests either save a block or write raw bytes, then load and compare
 * fields. The return value tells whether the file was accepted; after a refusal the block must
 * still hold usable defaults. Fixed fonts are installed before each test, because the font numbers
 * in the block depend on the current font table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/files.h"
#include "render/font_table.h"
#include "support/test_ports.h"

using namespace q;

namespace {

struct PrefsFixture : ::testing::Test {
  void SetUp() override { test::UseFixedFonts(); }
  void writeRaw(const std::string& bytes) {
    std::ofstream(dir.file("chart.dat"), std::ios::binary) << bytes;
  }
  std::string readRaw() {
    std::string s;
    ReadWholeFile(dir.file("chart.dat"), s);
    return s;
  }
  test::TempDir dir;
};

void expectDefaults(const Preferences& p) {
  EXPECT_EQ(rdU16(p.bytes, kPrefVersionOff), 1280);
  EXPECT_EQ(rdU16(p.bytes, kPrefPointSize1), 9);
  EXPECT_EQ(rdU16(p.bytes, kPrefBold), 1);
  EXPECT_EQ(rdU16(p.bytes, kPrefShadowDepth), 3);
  EXPECT_EQ(rdU16(p.bytes, kPrefTreeGroupCount), 6);
  ColorGroupRef g0(const_cast<uint8_t*>(p.bytes) + kPrefTreeGroups);
  EXPECT_EQ(g0.fillColor(), 80);
  EXPECT_EQ(g0.shadowColor(), 33);
  ColorGroupRef t5(const_cast<uint8_t*>(p.bytes) + kPrefTimelineGroups + 50);
  EXPECT_EQ(t5.fillColor(), 75);
  FrameLineRef inner(const_cast<uint8_t*>(p.bytes) + kPrefFrame + 12);
  EXPECT_EQ(inner.width(), -1);
  EXPECT_EQ(inner.color(), 8);
  EXPECT_EQ(inner.cornerStyle(), 1);
  EXPECT_EQ(rdU16(p.bytes, kPrefUnusedOption), 1);
  EXPECT_EQ(rdU16(p.bytes, kPrefBoxFontNumber), defaultFontNumber());
}

}  // namespace

TEST_F(PrefsFixture, MissingFileGivesDefaults) {
  Preferences p;
  EXPECT_FALSE(LoadPreferences(p, dir.path(), false));
  expectDefaults(p);
  EXPECT_EQ(FontNameOf(defaultFontNumber()), "Arial");
}

TEST_F(PrefsFixture, RoundTripThroughTheFile) {
  Preferences p;
  LoadPreferences(p, dir.path(), false);
  wrU16(p.bytes, kPrefPointSize2, 14);
  wrU16(p.bytes, kPrefCgFillColor, 55);  // a field without a default
  wrU16(p.bytes, kPrefCaptionFontNumber, static_cast<uint16_t>(FontNumberOf("Liberation Serif")));
  ASSERT_TRUE(SavePreferences(p, dir.path()));
  std::string raw = readRaw();
  ASSERT_EQ(raw.size(), 480u);
  EXPECT_EQ(std::string(raw.data() + kPrefCaptionFontName), "Liberation Serif");

  Preferences back;
  // Comparing all 480 bytes takes in the checksum and the font names too, so saving must leave p
  // holding the same name and sum that it wrote to the file.
  ASSERT_TRUE(LoadPreferences(back, dir.path(), false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.bytes), 480),
            std::string(reinterpret_cast<char*>(p.bytes), 480));

  // The same names map to other numbers when the font table changes.
  test::FixedFontCatalog other;
  // A new first entry moves the later fonts along, so the number stored in the file would now pick
  // another font; the caption font can be found again just by its stored name.
  other.list.insert(other.list.begin(), "AAA Sans");
  BuildFontTable(other);
  ASSERT_TRUE(LoadPreferences(back, dir.path(), false));
  EXPECT_EQ(FontNameOf(rdU16(back.bytes, kPrefCaptionFontNumber)), "Liberation Serif");
  EXPECT_EQ(rdU16(back.bytes, kPrefPointSize2), 14);
}

TEST_F(PrefsFixture, DamagedFilesGiveDefaults) {
  Preferences p;
  LoadPreferences(p, dir.path(), false);
  // 55 acts as a marker: the defaults don't touch this field, so after a refused load it shows
  // whether the file's bytes had reached the block.
  wrU16(p.bytes, kPrefCgFillColor, 55);
  SavePreferences(p, dir.path());
  const std::string good = readRaw();

  struct Case {
    const char* what;
    std::string bytes;
    bool keepsUnsetField;  // fields without a default keep the file's value
  };
  std::string badSum = good;
  badSum[300] ^= 1;
  std::string size80 = good;
  size80[kPrefPointSize2] = 80;
  size80[kPrefPointSize2 + 1] = 0;
  {  // correct the sum so only the range check rejects it
    Preferences t;
    std::memcpy(t.bytes, size80.data(), 480);
    wrU16(t.bytes, 2, PreferencesCheckSum(t));
    size80.assign(reinterpret_cast<char*>(t.bytes), 480);
  }
  std::string foreign = good;
  foreign[0] = 0;
  foreign[1] = 6;
  // The first 100 bytes already contain the marker field, so a short file still delivers 55; an
  // empty one leaves the fresh block's 0.
  const Case cases[] = {
      {"empty", "", false},
      {"short", good.substr(0, 100), true},
      {"bad sum", badSum, true},
      {"other-lines size 80", size80, true},
      {"foreign version", foreign, true},
  };
  for (const Case& c : cases) {
    writeRaw(c.bytes);
    Preferences q;
    EXPECT_FALSE(LoadPreferences(q, dir.path(), false)) << c.what;
    expectDefaults(q);
    EXPECT_EQ(rdU16(q.bytes, kPrefCgFillColor), c.keepsUnsetField ? 55 : 0) << c.what;
  }
  writeRaw(good + "trailing bytes");  // read like the block itself
  Preferences longer;
  EXPECT_TRUE(LoadPreferences(longer, dir.path(), false));
  writeRaw(good);
  // The same good bytes are refused when the last argument is true, so that flag alone forces the
  // defaults.
  Preferences shift;
  EXPECT_FALSE(LoadPreferences(shift, dir.path(), true));
  expectDefaults(shift);
}

TEST_F(PrefsFixture, MissingFontBecomesTheDefaultWithoutAsking) {
  test::ScopedUi ui;
  Preferences p;
  LoadPreferences(p, dir.path(), false);
  // The name changes but the number stays, and the bytes are written raw because a save would
  // derive the name from the number again. The sum is renewed so that the load gets as far as
  // looking up the font.
  CharsField(p.bytes + kPrefEventFontName, 40) = "No Such Font";
  wrU16(p.bytes, kPrefCheckSum, PreferencesCheckSum(p));
  writeRaw(std::string(reinterpret_cast<char*>(p.bytes), 480));
  Preferences q;
  ASSERT_TRUE(LoadPreferences(q, dir.path(), false));
  EXPECT_EQ(rdU16(q.bytes, kPrefEventFontNumber), defaultFontNumber());
  EXPECT_EQ(CharsField(q.bytes + kPrefEventFontName, 40).str(), FontNameOf(defaultFontNumber()));
  EXPECT_TRUE(ui.ui.fontQuestions.empty());
}
