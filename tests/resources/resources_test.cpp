// The string table, the two bitmaps and the icon, read back through the Windows loaders from the
// test program's own module, which carries the library's resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "boundary/text_numbers.h"

namespace {

// Text numbers within a language. The id in the table is the language number times 1000 plus the
// text number, so German text 168 has the id 7168.
constexpr int kTextNumbers[] = {1, 2, 57, 168, 211, 222};

struct Language {
  int number;
  const char* name;
  // In the order of kTextNumbers; nullptr where the language has no such text. Non-ASCII
  // characters are written as escapes so that the expectation does not depend on how this file
  // is decoded.
  const char16_t* texts[6];
};

// Blanks at either end belong to the texts, as in the English "End ". The single nullptr and the
// thirteen rows enter the count at the end of TableHoldsNothingElse, so a new row or gap changes
// that sum too.
const Language kLanguages[] = {
    {1, "Arabic", {u"\u063A\u064A\u0631 \u0642\u0627\u0628\u0644\u0629 \u0644\u0644\u0627\u0633\u062A\u062E\u062F\u0627\u0645;", u"\u0645\u0631\u0626\u064A \u0645\u0643\u0648\u0646\u0627\u062A", u"\u0623", u"\u0625\u064A\u0642\u0627\u0641", u"\u0648\u0641\u064A", u"\u0627\u0646\u062A\u0647\u0649"}},
    {4, "Chinese", {u"\u4E0D\u53EF\u7528;", u"\u8996\u89BA\u7D44\u4EF6", u"1", u"\u95DC\u9589", u"\u8AD6", u"\u7D42\u7D50"}},
    {7, "German", {u"unbrauchbar;", u"Visual Components", u"a", u"Aus", u"On", u"End"}},
    {9, "English", {u"Unusable;", u"Visuals components", u" at time ", u"Off", u"On", u"End "}},
    {10, "Spanish", {u"inutilizables;", u"Componentes Visuales", u"A", u"Off", u"On", u"Fin"}},
    {12, "French", {u"Inutilisable;", u"Composants visuels", u" a ", u"Off", u"On", u"Fin "}},
    {13, "Hebrew", {u"\u05E9\u05DE\u05D9\u05E9;", u"Visual \u05E8\u05DB\u05D9\u05D1\u05D9\u05DD", nullptr, u"\u05DB\u05D1\u05D5\u05D9", u"\u05D1", u"\u05E7\u05E6\u05D4"}},
    {16, "Italian", {u"inutilizzabile;", u"Visual Components", u"uno", u"Off", u"On", u"Fine"}},
    {17, "Japanese", {u"\u4F7F\u7528\u4E0D\u80FD;", u"\u30D3\u30B8\u30E5\u30A2\u30EB\u306E\u30B3\u30F3\u30DD\u30FC\u30CD\u30F3\u30C8", u"\u77ED\u7D61\u56DE\u8DEF", u"\u30AA\u30D5", u"\u30AA\u30F3", u"\u5B8C"}},
    {22, "Portuguese", {u"In\u00FAtil;", u"Componentes Visual", u"a", u"Off", u"On", u"End"}},
    {25, "Russian", {u"\u043D\u0435\u043F\u0440\u0438\u0433\u043E\u0434\u043D\u043E\u0439;", u"\u0412\u0438\u0437\u0443\u0430\u043B\u044C\u043D\u044B\u0439 \u043A\u043E\u043C\u043F\u043E\u043D\u0435\u043D\u0442", u"A", u"Off", u"\u041E", u"\u041A\u043E\u043D\u0435\u0446"}},
    {33, "Indonesian", {u"Useless;", u"Visual Komponen", u"a", u"Off", u"On", u"Akhir"}},
    {57, "Hindi", {u"\u092C\u0947\u0915\u093E\u0930;", u"\u0926\u0943\u0936\u094D\u092F \u0905\u0935\u092F\u0935", u"\u090F\u0915", u"\u092C\u0902\u0926", u"\u092A\u0930", u"\u090F\u0902\u0921 "}},
};

// A null name gives the module of the running program. The handle is not counted, so nobody frees
// it.
HMODULE self() { return GetModuleHandleW(nullptr); }

// The text as stored, blanks included: the zero-length form hands back a pointer into the
// resource and its exact length, where a copying call could hide trailing blanks or a cut.
std::u16string_view stored_text(int id) {
  // With a buffer length of 0 LoadStringW writes a pointer through its buffer argument, which is
  // why the address of p is passed as if it were the buffer.
  const wchar_t* p = nullptr;
  int n = LoadStringW(self(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&p), 0);
  // An id that is absent and one stored with no characters both give an empty view.
  if (n <= 0 || p == nullptr) return {};
  // The stored text has no terminating null, so the length must come from n. The view points into
  // the loaded module and stays valid as long as that module does.
  return {reinterpret_cast<const char16_t*>(p), static_cast<size_t>(n)};
}

// Spells out the code units, so that a failure shows blanks and look-alike characters whatever the
// console can display: "End " becomes "[ 0045 006E 0064 0020 ] (4 units)".
std::string units(std::u16string_view s) {
  std::string out = "[";
  for (char16_t c : s) {
    // Holds a blank, four hex digits and the null, six characters in all.
    char buf[8];
    std::snprintf(buf, sizeof buf, " %04X", static_cast<unsigned>(c));
    out += buf;
  }
  return out + " ] (" + std::to_string(s.size()) + " units)";
}

TEST(Strings, EveryLanguageHoldsEachTextExactly) {
  for (const Language& lg : kLanguages) {
    for (int i = 0; i < 6; ++i) {
      const int id = lg.number * 1000 + kTextNumbers[i];
      SCOPED_TRACE(std::string(lg.name) + " id " + std::to_string(id));
      if (lg.texts[i] == nullptr) {
        EXPECT_TRUE(stored_text(id).empty()) << units(stored_text(id));
      } else {
        std::u16string_view want = lg.texts[i];
        // Compared in spelled-out form, so a mismatch prints both texts unit by unit.
        EXPECT_EQ(units(stored_text(id)), units(want));
      }
    }
  }
}

TEST(Strings, MissingTextsAreAbsent) {
  // Hebrew has no text 57; languages outside the list have none at all.
  for (int id : {13057, 2001, 3001, 5002, 8057, 58168, 65222, 9003, 9101}) {
    // Calls the loader directly so that its own return value is checked, rather than the empty
    // view that stored_text makes of several outcomes.
    const wchar_t* p = nullptr;
    EXPECT_EQ(LoadStringW(self(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&p), 0), 0)
        << "id " << id;
  }
}

// Called by EnumResourceNamesW once for each string block. The name is a block number carried in a
// pointer, and param is the set that gathers the ids in use.
BOOL CALLBACK collect_block(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto& ids = *reinterpret_cast<std::set<int>*>(param);
  // A block holds 16 counted texts; block k holds ids (k - 1) * 16 .. (k - 1) * 16 + 15.
  const int first = (static_cast<int>(reinterpret_cast<uintptr_t>(name)) - 1) * 16;
  HRSRC r = FindResourceW(module, name, RT_STRING);
  const auto* p = static_cast<const uint16_t*>(LockResource(LoadResource(module, r)));
  // The resource size is in bytes and the texts are in 16-bit units, hence the division by two.
  const uint16_t* end = p + SizeofResource(module, r) / 2;
  for (int k = 0; k < 16 && p < end; ++k) {
    // A count of 0 marks an id without a text. Id 9222, for example, is entry 6 of block 577: (577
    // - 1) * 16 + 6.
    if (*p != 0) ids.insert(first + k);
    // Steps over the count itself and the text behind it; unused entries still take up their one
    // count.
    p += 1 + *p;
  }
  // Goes on to the next block; FALSE would end the enumeration early.
  return TRUE;
}

// The place holders %1 .. %9 that a text has, sorted: a translation may reorder them.
std::string holders(std::u16string_view s) {
  std::string out;
  // Written as i + 1 < size because size - 1 would wrap round on an empty text. Repeats are kept,
  // so "%2 of %1" gives "12" and "%1 %1" gives "11".
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == u'%' && s[i + 1] >= u'1' && s[i + 1] <= u'9') out += static_cast<char>(s[i + 1]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Strings, EveryLanguageHoldsEveryPanelTextWithTheEnglishPlaceHolders) {
  for (const Language& lg : kLanguages) {
    for (uint16_t n : varnodelt::kPanelTexts) {
      const int id = lg.number * 1000 + n;
      SCOPED_TRACE(std::string(lg.name) + " id " + std::to_string(id));
      const std::u16string_view text = stored_text(id);
      const std::u16string_view english = stored_text(9000 + n);
      // Must stop the test here, since front() and back() have no meaning on an empty text.
      ASSERT_FALSE(text.empty());
      EXPECT_NE(text.front(), u' ') << units(text);
      EXPECT_NE(text.back(), u' ') << units(text);
      // A value the panel puts in must have its place in every language, and no other.
      EXPECT_EQ(holders(text), holders(english)) << units(text);
    }
  }
}

// Compares the table with the expected ids in both directions: an id too many shows in extra, an
// id too few in missing.
TEST(Strings, TableHoldsNothingElse) {
  std::set<int> want;
  for (const Language& lg : kLanguages) {
    for (int i = 0; i < 6; ++i)
      if (lg.texts[i] != nullptr) want.insert(lg.number * 1000 + kTextNumbers[i]);
    for (uint16_t n : varnodelt::kPanelTexts) want.insert(lg.number * 1000 + n);
  }
  std::set<int> got;
  ASSERT_TRUE(EnumResourceNamesW(self(), RT_STRING, collect_block,
                                 reinterpret_cast<LONG_PTR>(&got)));
  // The differences are gathered into two texts, so one failure names all the wrong ids instead of
  // the first alone.
  std::string extra, missing;
  for (int id : got)
    if (!want.count(id)) extra.append(" ").append(std::to_string(id));
  for (int id : want)
    if (!got.count(id)) missing.append(" ").append(std::to_string(id));
  EXPECT_EQ(extra, "") << "ids in the table that no language should have";
  EXPECT_EQ(missing, "") << "ids missing from the table";
  // Thirteen languages with six fixed texts and the panel texts each, less the Hebrew text 57. A
  // set drops repeats, so the sum also fails if a panel number occurs twice or equals one of the
  // six.
  EXPECT_EQ(want.size(), 13u * (6u + varnodelt::kPanelTexts.size()) - 1u);
}

// The 16-colour palette as a DIB stores it: blue, green, red, 0.
const RGBQUAD kPalette[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

// Checks a 4-bit DIB header and palette; returns the pixel bytes that follow (rows padded to 4).
const uint8_t* check_dib(const void* data, size_t size, int width, int height_field) {
  const auto* h = static_cast<const BITMAPINFOHEADER*>(data);
  // An EXPECT does not stop the reads below, so the caller has to assert the exact resource size
  // before calling.
  EXPECT_GE(size, sizeof *h + sizeof kPalette);
  EXPECT_EQ(h->biSize, sizeof *h);
  EXPECT_EQ(h->biWidth, width);
  // The height as the header states it, which for an icon is twice the height of the picture.
  EXPECT_EQ(h->biHeight, height_field);
  EXPECT_EQ(h->biPlanes, 1);
  EXPECT_EQ(h->biBitCount, 4);
  EXPECT_EQ(h->biCompression, static_cast<DWORD>(BI_RGB));
  // For a 4-bit image 0 stands for the full palette of 16 entries, so both values describe the
  // same layout.
  EXPECT_TRUE(h->biClrUsed == 0 || h->biClrUsed == 16) << h->biClrUsed;
  // The palette starts right behind the header and the pixels right behind its 16 entries.
  const auto* pal = reinterpret_cast<const RGBQUAD*>(h + 1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pal[i].rgbRed, kPalette[i].rgbRed) << "colour " << i;
    EXPECT_EQ(pal[i].rgbGreen, kPalette[i].rgbGreen) << "colour " << i;
    EXPECT_EQ(pal[i].rgbBlue, kPalette[i].rgbBlue) << "colour " << i;
  }
  return reinterpret_cast<const uint8_t*>(pal + 16);
}

// Collects palette indices, not colours. The order of the rows does not matter, because only the
// set of indices is returned.
std::set<int> colours_used(const uint8_t* bits, int width, int height) {
  // Two pixels share a byte and rows are padded to 4 bytes: a width of 16 gives 8 bytes, a width
  // of 32 gives 16. Widths are taken to be even.
  const int stride = (width / 2 + 3) / 4 * 4;
  std::set<int> used;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t b = bits[y * stride + x / 2];
      // The left pixel of each pair is in the high four bits.
      used.insert(x % 2 ? b & 15 : b >> 4);
    }
  return used;
}

// The parameter is the bitmap's resource name.
class Pictures : public testing::TestWithParam<const wchar_t*> {};

TEST_P(Pictures, BitmapIs16By16On16Colours) {
  // The loader may convert the bitmap to the display's format, so this part checks only the size;
  // colours and palette are read from the raw resource below.
  HBITMAP bmp = LoadBitmapW(self(), GetParam());
  ASSERT_NE(bmp, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bmp, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  DeleteObject(bmp);

  HRSRC r = FindResourceW(self(), GetParam(), RT_BITMAP);
  ASSERT_NE(r, nullptr);
  const size_t size = SizeofResource(self(), r);
  // 40 bytes of header, 64 of palette and 16 rows of 8 bytes make 232. A bitmap resource has no
  // file header in front.
  ASSERT_EQ(size, sizeof(BITMAPINFOHEADER) + sizeof kPalette + 16 * 8);
  const uint8_t* bits = check_dib(LockResource(LoadResource(self(), r)), size, 16, 16);
  // A drawing, not a blank square.
  EXPECT_GE(colours_used(bits, 16, 16).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Both, Pictures, testing::Values(L"IMAGE0", L"PARAM"));

TEST(Pictures, ToolAndParameterPicturesDiffer) {
  auto bytes = [](const wchar_t* name) {
    HRSRC r = FindResourceW(self(), name, RT_BITMAP);
    const auto* p = static_cast<const char*>(LockResource(LoadResource(self(), r)));
    // Built with an explicit size, because the data contains zero bytes.
    return std::string(p, SizeofResource(self(), r));
  };
  EXPECT_NE(bytes(L"IMAGE0"), bytes(L"PARAM"));
}

#pragma pack(push, 2)
// Packed to 2 bytes, as the resource is: an entry takes 14 bytes, where default alignment would
// pad it to 16, and the first entry starts at offset 6, right behind the header.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

TEST(Icon, PanelIconIs32By32On16ColoursWithMask) {
  HRSRC g = FindResourceW(self(), L"PANELICON", RT_GROUP_ICON);
  ASSERT_NE(g, nullptr);
  const auto* head = static_cast<const GroupIconHeader*>(LockResource(LoadResource(self(), g)));
  // Type 1 is an icon; a cursor group has the same layout with type 2.
  ASSERT_EQ(head->type, 1);
  ASSERT_EQ(head->count, 1);
  const auto* e = reinterpret_cast<const GroupIconEntry*>(head + 1);
  EXPECT_EQ(e->width, 32);
  EXPECT_EQ(e->height, 32);
  EXPECT_EQ(e->colours, 16);
  EXPECT_EQ(e->bit_count, 4);

  // The group only lists the images. Each image is a resource of its own, found by the id in its
  // entry.
  HRSRC r = FindResourceW(self(), MAKEINTRESOURCEW(e->id), RT_ICON);
  ASSERT_NE(r, nullptr);
  const size_t size = SizeofResource(self(), r);
  // 32 rows of 16 bytes for the colours, then 32 rows of 4 bytes for the mask at one bit a pixel:
  // 640 bytes, and 744 with header and palette.
  const size_t colour_plane = 32 * 16, mask_plane = 32 * 4;
  ASSERT_EQ(size, sizeof(BITMAPINFOHEADER) + sizeof kPalette + colour_plane + mask_plane);
  EXPECT_EQ(e->bytes, size);
  // An icon image's height counts its colour plane and its mask.
  const uint8_t* bits = check_dib(LockResource(LoadResource(self(), r)), size, 32, 64);
  EXPECT_GE(colours_used(bits, 32, 32).size(), 6u);
  // The mask must make some pixels transparent and leave most of the panel opaque.
  int transparent = 0;
  // The mask lies straight behind the colour plane, and a set bit in it makes its pixel
  // transparent.
  for (size_t i = 0; i < mask_plane; ++i)
    for (int b = 0; b < 8; ++b) transparent += (bits[colour_plane + i] >> b) & 1;
  EXPECT_GT(transparent, 0);
  // Fewer than 256 of the 1024 pixels may be transparent.
  EXPECT_LT(transparent, 32 * 32 / 4);

  HICON icon = static_cast<HICON>(LoadImageW(self(), L"PANELICON", IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  EXPECT_NE(ii.hbmMask, nullptr);
  // The colour bitmap is null for a black-and-white icon, so this shows that the colours survived
  // loading.
  ASSERT_NE(ii.hbmColor, nullptr);
  BITMAP colour{};
  ASSERT_TRUE(GetObjectW(ii.hbmColor, sizeof colour, &colour));
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted here besides the
  // icon itself.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyIcon(icon);
}

}  // namespace
