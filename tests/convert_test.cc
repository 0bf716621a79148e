// kv_convert's core: the kinds of file, each reader on good and bad files, the writers, the round
// trips between the kinds, and the sheet as a renderer draws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "convert/document.h"
#include "convert/formats.h"
#include "convert/messages.h"
#include "convert/readers.h"
#include "convert/svg_text.h"
#include "convert/text_lines.h"
#include "convert/text_writer.h"
#include "convert/writers.h"
#include "puzzle/name_messages.h"
#include "tests/support/case_name.h"
#include "tests/support/memory_stream.h"
#include "tests/support/png_file.h"
#include "tests/support/random_puzzle.h"
#include "tests/support/worked_example.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace kv::convert {
namespace {

using test_kit::MemoryInput;
using test_kit::MemoryOutput;

// The worked example: its puzzle file with its one grid, and the same puzzle in the other kinds.
const std::string kWorkedFile =
    test_kit::bytes({4, 3, 2, 2, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 1, 2, 1, 1, 0xD0, 0x80, 0xB0});
// The first 19 bytes hold the size, 4 by 3, and then for the three rows and four columns a count
// followed by that many clues, such as 2 2 1 for row 1. The three bytes left off are the grid, one
// byte a row.
const std::string kWorkedClueBytes = kWorkedFile.substr(0, 19);
// These are the cells of the three grid bytes, leftmost cell in the highest bit: 0xD0 is 1101
// 0000, so row 1 is `##.#` and the low four bits only fill up the byte.
const std::string kWorkedPicture = "##.#\n#...\n#.##\n";
// Tests compare the writer's output with this text byte for byte, so the blank lines and the
// quotes count. The goal is the three picture rows joined: 1101, 1000, 1011.
const std::string kWorkedCommunityText =
    "width 4\nheight 3\n\nrows\n2,1\n1\n1,2\n\ncolumns\n3\n1\n1\n1,1\n\ngoal \"110110001011\"\n";

}  // namespace

void PrintTo(const ReadResult& result, std::ostream* out) {
  *out << "outcome " << static_cast<int>(result.outcome) << ", line " << result.line << ", column "
       << result.column << ", " << result.pixel_columns << " x " << result.pixel_rows << " pixels";
}

namespace {

// The outcome of a read together with the document it filled. The document lives on the heap, so
// returning a Read moves a pointer, and a reference into the document lasts only as long as its
// Read.
struct Read {
  ReadResult result;
  std::unique_ptr<Document> document = std::make_unique<Document>();
};

Read read_as(FileKind kind, const std::string& bytes, std::size_t piece = 7,
             std::optional<CellSize> size = std::nullopt) {
  Read read;
  MemoryInput in(bytes, ReadStatus::kEnd, piece);
  read.result = read_document(kind, in, *read.document, size);
  return read;
}

// A failed write is reported as a test failure, but the bytes that got through are still returned,
// so the caller's own comparison fails as well.
std::string written(FileKind kind, const Document& document) {
  MemoryOutput out;
  EXPECT_TRUE(write_document(kind, document, out));
  return out.bytes();
}

// The first grid as # and ., the clue bytes of the puzzle file, for comparing documents.
std::string picture_of(const Document& document) {
  // This goes through the picture text writer, so a fault in that writer shows up in the tests of
  // all the readers. WritersTest checks the writer on its own.
  return written(FileKind::kPictureText, document);
}
// Grids are left out, so two documents can be compared by their clues alone, whether those were
// read from a file or worked out from a picture.
std::string clue_bytes_of(const Document& document) {
  MemoryOutput out;
  write_clues(document.puzzle, out);
  return out.bytes();
}

// Returns a copy, because the Read that owns the document ends with this function. The check is an
// EXPECT, as gtest's ASSERT macros work only in functions that return void.
Document picture_document(const std::string& picture) {
  Document document;
  const Read read = read_as(FileKind::kPictureText, picture);
  EXPECT_EQ(read.result, kReadWhole) << picture;
  return *read.document;
}

// A PNG of `width` x `height` pixels of `channels` bytes each, from stb_image_write.
std::string png_of(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  std::string file;
  // STBI_WRITE_NO_STDIO leaves only the callback form of the writer. The lambda captures nothing,
  // so that it converts to the plain function pointer stb wants, and `file` reaches it through the
  // context pointer. The last argument is the length of a row in bytes, with no padding between
  // rows.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &file, width, height, channels, pixels.data(), width * channels);
  return file;
}

// A grey PNG drawn from rows of # and ., each cell `scale` x `scale` pixels.
std::string grey_png(const std::vector<std::string>& rows, int scale) {
  // The first row sets the width, so there must be at least one row and the others must be no
  // shorter.
  const int width = static_cast<int>(rows[0].size()) * scale;
  const int height = static_cast<int>(rows.size()) * scale;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Dividing by the scale maps a pixel back to its cell: at scale 2, pixel rows 2 and 3 both
      // come from picture row 1. Filled cells are black, 0, and the others white, 255.
      pixels.push_back(
          rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)] == '#'
              ? 0
              : 255);
    }
  }
  return png_of(width, height, 1, pixels);
}

// Test images are found from KV_SOURCE_DIR, not from the directory the test runs in. A file that
// can't be opened gives an empty string, which the PNG reader refuses, so a missing image fails
// the test.
std::string source_file(const std::string& path) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---- Kinds ----

TEST(FileKinds, IsToldByTheEndingInAnyLetterCase) {
  const struct {
    const char* name;
    std::optional<FileKind> kind;
  } cases[] = {
      {"p.anl", FileKind::kPuzzleFile},
      {"P.ANL", FileKind::kPuzzleFile},
      {"a/b.c.Non", FileKind::kCommunityText},
      {"x.txt", FileKind::kPictureText},
      {"x.pBm", FileKind::kBitmap},
      {"x.PNG", FileKind::kPng},
      {".svg", FileKind::kSheet},
      {"p.puzzle.svg", FileKind::kPuzzleSheet},
      {"P.Answer.SVG", FileKind::kAnswerSheet},
      {"d.svg/.answer.svg", FileKind::kAnswerSheet},
      {"puzzle.svg", FileKind::kSheet},
      {"p.answers.svg", FileKind::kSheet},
      {"p_puzzle.svg", FileKind::kSheet},
      {"anl", std::nullopt},
      {"p", std::nullopt},
      {"p.", std::nullopt},
      {"p.anl.bak", std::nullopt},
      {"p.tx1", std::nullopt},
      {"p.pnga", std::nullopt},
      {"p_png", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_of(FileName(c.name)), c.kind) << c.name;
  for (const FileKind sheet : {FileKind::kSheet, FileKind::kPuzzleSheet, FileKind::kAnswerSheet}) {
    EXPECT_FALSE(is_readable(sheet));
    EXPECT_FALSE(is_picture(sheet));
  }
}

// ---- Puzzle file ----

TEST(PuzzleFileReader, KeepsEveryWholeGrid) {
  const std::string two_grids = kWorkedFile + test_kit::bytes({0x10, 0x20, 0x30});
  const Read read = read_as(FileKind::kPuzzleFile, two_grids);
  ASSERT_EQ(read.result, kReadWhole);
  EXPECT_EQ(read.document->grid_count, 2u);
  EXPECT_EQ(picture_of(*read.document), kWorkedPicture);
  EXPECT_EQ(written(FileKind::kPuzzleFile, *read.document), two_grids);

  const Read clues_only = read_as(FileKind::kPuzzleFile, kWorkedClueBytes);
  ASSERT_EQ(clues_only.result, kReadWhole);
  EXPECT_FALSE(clues_only.document->has_picture());
}

TEST(PuzzleFileReader, RefusesWhatKvShowFailsOn) {
  const struct {
    const char* what;
    std::string file;
    ReadOutcome outcome;
  } cases[] = {
      {"clues cut short", kWorkedFile.substr(0, 10), ReadOutcome::kCantRead},
      {"grid cut short", kWorkedFile + "\x01", ReadOutcome::kCantRead},
      {"bytes behind a puzzle without cells", test_kit::bytes({0, 2, 0, 0, 7}),
       ReadOutcome::kCantRead},
      {"41 columns", test_kit::bytes({41, 0}), ReadOutcome::kTooLarge},
      {"21 row clues", test_kit::bytes({0, 1, 21}), ReadOutcome::kTooLarge},
      {"more grids than kept",
       test_kit::bytes({1, 1, 0, 0}) + std::string(kMaxKeptGrids + 1, '\x80'),
       ReadOutcome::kTooLarge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kPuzzleFile, c.file).result, read_failure(c.outcome)) << c.what;
  }
}

// ---- Community text ----

TEST(CommunityTextReader, ReadsTheWorkedExampleInItsCommonForms) {
  const std::string forms[] = {
      kWorkedCommunityText,
      // Other keys, another order, CR LF, a byte-order mark, blanks, a second puzzle behind.
      "\xEF\xBB\xBF"
      "catalogue \"x\"\r\ntitle \"y\"\r\nheight 3\r\nwidth 4\r\n\r\ncolumns\r\n3\r\n"
      "1\r\n1\r\n1, 1\r\nrows\r\n2,1\r\n1\r\n1,2\r\n\r\n\r\ngoal 110110001011\r\n"
      "====\r\nwidth 1\r\n",
      // No line end behind the goal but a CR.
      "width 4\nheight 3\nrows\n2,1\n1\n1,2\ncolumns\n3\n1\n1\n1,1\ngoal \"110110001011\"\r",
      // Sections before the size: they run to the next key.
      "rows\n2,1\n1\n1,2\n\ncolumns\n3\n1\n1\n1,1\nwidth 4\nheight 3\ngoal \"110110001011\"\n",
  };
  for (const std::string& form : forms) {
    const Read read = read_as(FileKind::kCommunityText, form);
    ASSERT_EQ(read.result, kReadWhole) << form;
    EXPECT_EQ(written(FileKind::kPuzzleFile, *read.document), kWorkedFile) << form;
  }
  EXPECT_EQ(
      written(FileKind::kCommunityText, *read_as(FileKind::kCommunityText, forms[1]).document),
      kWorkedCommunityText);
}

TEST(CommunityTextReader, EmptyLinesAndZerosAreLinesWithoutClues) {
  // Known size: every line of the section is one of its lines, an empty one too. A lone zero,
  // however written, is no clue number; zeros among others are kept.
  const Read read =
      read_as(FileKind::kCommunityText, "width 2\nheight 3\nrows\n\n00\n1,0\ncolumns\n0\n1\n");
  ASSERT_EQ(read.result, kReadWhole);
  EXPECT_EQ(clue_bytes_of(*read.document), test_kit::bytes({2, 3, 0, 0, 2, 1, 0, 0, 1, 1}));
  EXPECT_FALSE(read.document->has_picture());
}

TEST(CommunityTextReader, NamesTheFirstWrongLineAndWhereReadingStopped) {
  const struct {
    const char* what;
    std::string file;
    ReadResult result;
  } cases[] = {
      {"a missing rows key", "width 1\nheight 1\ncolumns\n1\n",
       read_failure(ReadOutcome::kCantRead)},
      {"a missing width", "height 1\nrows\n1\ncolumns\n1\n", read_failure(ReadOutcome::kCantRead)},
      // The goal: at its first cell too many, where its first missing cell would stand.
      {"a goal too long", "width 2\nheight 1\nrows\n1\ncolumns\n1\n0\ngoal \"100\"\n",
       read_failure(ReadOutcome::kCantRead, 8, 9)},
      {"a goal too short", "width 2\nheight 1\nrows\n1\ncolumns\n1\n0\n  goal 1\n",
       read_failure(ReadOutcome::kCantRead, 8, 9)},
      {"a goal of a character of 3 bytes",
       "width 2\nheight 1\nrows\n1\ncolumns\n1\n0\ngoal \"\xE2\x96\xA0\"\n",
       read_failure(ReadOutcome::kCantRead, 8, 7)},
      {"a goal without cells", "goal\nwidth 1\nheight 1\nrows\n1\ncolumns\n1\n",
       read_failure(ReadOutcome::kCantRead, 1, 5)},
      // A size: at its first byte that is no digit, behind the key when it has no value.
      {"a width that is no number", "width four\n", read_failure(ReadOutcome::kCantRead, 1, 7)},
      {"a width of two numbers", "width\t4 4\n", read_failure(ReadOutcome::kCantRead, 1, 8)},
      {"a height without a value", "width 1\nheight  \n",
       read_failure(ReadOutcome::kCantRead, 2, 7)},
      {"a byte-order mark is no character", "\xEF\xBB\xBFwidth x\n",
       read_failure(ReadOutcome::kCantRead, 1, 7)},
      // A clue line: at the byte that is no digit, a number above 255 at its first digit, an
      // empty field at its comma.
      {"a clue that is no number", "width 1\nheight 2\nrows\n1\n1;1\n",
       read_failure(ReadOutcome::kCantRead, 5, 2)},
      {"a clue behind blanks", "width 1\nheight 1\nrows\n 1,  x\n",
       read_failure(ReadOutcome::kCantRead, 4, 6)},
      {"a clue beyond a byte", "width 1\nheight 1\nrows\n1, 256\n",
       read_failure(ReadOutcome::kCantRead, 4, 4)},
      {"an empty field", "width 1\nheight 1\nrows\n1,,2\n",
       read_failure(ReadOutcome::kCantRead, 4, 3)},
      {"a line longer than the reader's room", "width " + std::string(5000, '1') + "\n",
       read_failure(ReadOutcome::kCantRead, 1, kMaxCommunityLineBytes + 1)},
      // Lines that are missing: the first of them, or the key of the section that has too few.
      {"too few rows before the next key", "width 1\nheight 2\nrows\n1\ncolumns\n1\n",
       read_failure(ReadOutcome::kCantRead, 5, 1)},
      {"too few rows at the end", "width 1\nheight 2\nrows\n1\n",
       read_failure(ReadOutcome::kCantRead, 5, 1)},
      {"rows of unknown size that disagree", " rows\n1\ncolumns\n1\nwidth 1\nheight 2\n",
       read_failure(ReadOutcome::kCantRead, 1, 2)},
      {"41 columns", "height 1\nwidth 41\n", read_failure(ReadOutcome::kTooLarge, 2)},
      {"45 rows", "height 45\n", read_failure(ReadOutcome::kTooLarge, 1)},
      {"a colour key", "width 1\nheight 1\ncolor a #ff0000\n",
       read_failure(ReadOutcome::kColours, 3)},
      {"letters behind clue numbers", "width 2\nheight 1\nrows\n1a,1b\n",
       read_failure(ReadOutcome::kColours, 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kCommunityText, c.file).result, c.result) << c.what;
  }
}

TEST(CommunityTextReader, ALineWithMoreCluesThanTheFormatHoldsIsTooLarge) {
  std::string row = "1";
  for (int i = 1; i < 21; ++i) row += ",1";
  EXPECT_EQ(read_as(FileKind::kCommunityText, "width 40\nheight 1\nrows\n" + row + "\n").result,
            read_failure(ReadOutcome::kTooLarge, 4));
  std::string column = "1";
  for (int i = 1; i < 23; ++i) column += ",1";
  EXPECT_EQ(
      read_as(FileKind::kCommunityText, "width 1\nheight 44\ncolumns\n" + column + "\n").result,
      read_failure(ReadOutcome::kTooLarge, 4));
}

TEST(CommunityTextReader, AFailedReadNamesNoLine) {
  Document document;
  MemoryInput in("width 1\nheight 1\n", ReadStatus::kError);
  EXPECT_EQ(read_community_text(in, document), read_failure(ReadOutcome::kCantRead));
}

// ---- Picture text ----

TEST(PictureTextReader, TakesEveryCellCharacterInUtf8AndShiftJis) {
  const struct {
    const char* what;
    std::string text;
    std::string picture;
  } cases[] = {
      {"ascii", "#Xx1*\n.-_0 \n", "#####\n.....\n"},
      {"utf8 squares and dot", "\xE2\x96\xA0\xE2\x96\xA1\xE3\x83\xBB\n", "#..\n"},
      {"shift-jis squares and dot", "\x81\xA1\x81\xA0\x81\x45\r\n", "#..\n"},
      {"byte-order mark", "\xEF\xBB\xBF#.#\n", "#.#\n"},
      {"short rows padded, trailing empty lines passed over", "#\n\n..#\n\n\n", "#..\n...\n..#\n"},
      {"no line end at the end", "#.\n.#", "#.\n.#\n"},
      {"a CR at the end", "#.\r\n.#\r", "#.\n.#\n"},
  };
  for (const auto& c : cases) {
    const Read read = read_as(FileKind::kPictureText, c.text, 1);
    ASSERT_EQ(read.result, kReadWhole) << c.what;
    EXPECT_EQ(picture_of(*read.document), c.picture) << c.what;
  }
}

TEST(PictureTextReader, RefusesOtherCharactersAndTooLargePictures) {
  const struct {
    const char* what;
    std::string text;
    ReadResult result;
  } cases[] = {
      // The column counts characters, however many bytes each takes.
      {"an unknown character", "#.\n#o\n", read_failure(ReadOutcome::kCantRead, 2, 2)},
      {"behind squares and a dot", "\xE2\x96\xA0\x81\xA0\xE3\x83\xBBo\n",
       read_failure(ReadOutcome::kCantRead, 1, 4)},
      {"a tab", "#\t#\n", read_failure(ReadOutcome::kCantRead, 1, 2)},
      {"a character that begins like a square", "#.\xE2\x96\xA2\n",
       read_failure(ReadOutcome::kCantRead, 1, 3)},
      {"half a square", "#\n\xE2\x96", read_failure(ReadOutcome::kCantRead, 2, 1)},
      {"a bare CR", "#.\r#\n", read_failure(ReadOutcome::kCantRead, 1, 3)},
      {"half a byte-order mark", "\xEF\xBB#\n", read_failure(ReadOutcome::kCantRead, 1, 1)},
      {"nothing at all", "", read_failure(ReadOutcome::kCantRead, 1, 1)},
      {"empty lines only", "\n\n", read_failure(ReadOutcome::kCantRead, 1, 1)},
      {"41 cells", std::string(41, '#') + "\n", picture_too_large(41, 1)},
      {"45 rows", test_kit::repeat(45, "#\n"), picture_too_large(1, 45)},
      {"4097 cells", std::string(4097, '#'), picture_too_large(4097, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kPictureText, c.text).result, c.result) << c.what;
  }
  // 40 x 44 is the largest, empty lines behind it are passed over.
  EXPECT_EQ(
      read_as(FileKind::kPictureText, test_kit::repeat(44, std::string(40, '#') + "\n") + "\n\n")
          .result,
      kReadWhole);
}

// ---- Bitmap ----

TEST(BitmapReader, ReadsPlainAndRawWithComments) {
  const std::string plain = "P1\n# a comment\n4 3\n1101\n1 0 0 0 # more\n1011\n";
  const std::string raw = "P4 # the same\n4 3\n" + test_kit::bytes({0xD0, 0x80, 0xB0});
  for (const std::string& file : {plain, raw}) {
    const Read read = read_as(FileKind::kBitmap, file);
    ASSERT_EQ(read.result, kReadWhole) << file;
    EXPECT_EQ(written(FileKind::kPuzzleFile, *read.document), kWorkedFile) << file;
  }
}

TEST(BitmapReader, RefusesBadAndTooLargeBitmaps) {
  const struct {
    const char* what;
    std::string file;
    ReadResult result;
  } cases[] = {
      {"another magic", "P2\n1 1\n1\n", read_failure(ReadOutcome::kCantRead)},
      {"no size", "P1\n", read_failure(ReadOutcome::kCantRead)},
      {"width 0", "P1 0 1\n", read_failure(ReadOutcome::kCantRead)},
      {"raster cut short", "P1 2 2 1 0 1", read_failure(ReadOutcome::kCantRead)},
      {"raw raster cut short", "P4 9 1\n\xFF", read_failure(ReadOutcome::kCantRead)},
      {"a pixel that is no bit", "P1 1 1 2", read_failure(ReadOutcome::kCantRead)},
      {"41 wide", "P1 41 1\n", picture_too_large(41, 1)},
      {"45 high", "P4 1 45\n", picture_too_large(1, 45)},
      {"a huge size", "P1 99999999999999999999 1\n", picture_too_large(1'000'000, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kBitmap, c.file).result, c.result) << c.what;
  }
}

// ---- PNG ----

TEST(PngReader, ReadsGreyRgbAndAlphaByDarknessAndOpacity) {
  // Four pixels in a row: in each form, the first and the third are filled.
  const struct {
    const char* what;
    int channels;
    std::vector<std::uint8_t> pixels;
  } cases[] = {
      {"grey", 1, {0, 255, 127, 128}},
      {"grey and alpha", 2, {0, 255, 255, 0, 100, 128, 0, 127}},
      {"rgb, blue dark and yellow light", 3, {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0}},
      {"rgba", 4, {10, 10, 10, 255, 0, 0, 0, 0, 50, 50, 50, 200, 255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    const Read read = read_as(FileKind::kPng, png_of(4, 1, c.channels, c.pixels));
    ASSERT_EQ(read.result, kReadWhole) << c.what;
    EXPECT_EQ(picture_of(*read.document), "#.#.\n") << c.what;
  }
  // A palette image, as an image editor saves one.
  const Read palette = read_as(FileKind::kPng, source_file("tests/convert/palette.png"));
  ASSERT_EQ(palette.result, kReadWhole);
  EXPECT_EQ(picture_of(*palette.document), "#.\n.#\n");
  // A pixel whose index lies beyond a palette of one white colour reads as black, every time.
  const std::string beyond = source_file("tests/convert/index_beyond_palette.png");
  for (int run = 0; run < 3; ++run) {
    const Read read = read_as(FileKind::kPng, beyond);
    ASSERT_EQ(read.result, kReadWhole);
    EXPECT_EQ(picture_of(*read.document), ".#\n");
  }
}

TEST(PngReader, ReadsScaledPixelArtOneCellPerBlock) {
  const std::vector<std::string> picture = {"##.#", "#...", "#.##"};
  for (const int scale : {1, 2, 3, 8}) {
    const Read read = read_as(FileKind::kPng, grey_png(picture, scale));
    ASSERT_EQ(read.result, kReadWhole) << scale;
    EXPECT_EQ(picture_of(*read.document), kWorkedPicture) << scale;
  }
  // Blocks of 2 x 2 in which one pixel is a shade lighter: one pixel per cell after all.
  std::vector<std::uint8_t> pixels = {0, 0, 255, 255, 0, 10, 255, 255};
  const Read uneven = read_as(FileKind::kPng, png_of(4, 2, 1, pixels));
  ASSERT_EQ(uneven.result, kReadWhole);
  EXPECT_EQ(picture_of(*uneven.document), "##..\n##..\n");
  // One colour all over: the largest blocks that tile the image.
  EXPECT_EQ(picture_of(*read_as(FileKind::kPng, grey_png({"####", "####"}, 1)).document), "##\n");
}

TEST(PngReader, BlocksMustHoldInTheFirstAndLastColumnAndRow) {
  // Blocks of 2 x 2 that one pixel breaks, in the last column, the last row or the first column:
  // the picture is read a pixel a cell, never as the blocks around that pixel.
  const struct {
    const char* where;
    std::vector<std::string> rows;
  } cases[] = {
      {"the last column", {"##.#", "##.."}},
      {"the last row", {"##..", "##..", "..##", ".###"}},
      {"the first column", {"##..", ".#..", "..##", "..##"}},
      {"the last pixel", {"##..", "##..", "..##", "..#."}},
  };
  for (const auto& c : cases) {
    const Read read = read_as(FileKind::kPng, grey_png(c.rows, 1));
    ASSERT_EQ(read.result, kReadWhole) << c.where;
    std::string expected;
    for (const std::string& row : c.rows) expected += row + "\n";
    EXPECT_EQ(picture_of(*read.document), expected) << c.where;
  }
}

TEST(PngReader, RefusesBrokenAndTooLargeImages) {
  const std::string good = grey_png({"##.#", "#...", "#.##"}, 2);
  // An image that its header alone announces: it is too large before anything is decoded, so
  // its missing pixels never make it unreadable.
  const auto header_only = [](std::uint32_t width, std::uint32_t height) {
    return test_kit::kPngSignature + test_kit::png_header(width, height, 8, 0);
  };
  const struct {
    const char* what;
    std::string file;
    ReadResult result;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 20), read_failure(ReadOutcome::kCantRead)},
      {"header only", good.substr(0, 33), read_failure(ReadOutcome::kCantRead)},
      {"no png", "GIF89a", read_failure(ReadOutcome::kCantRead)},
      {"empty", "", read_failure(ReadOutcome::kCantRead)},
      {"41 x 1", grey_png({"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#"}, 1),
       picture_too_large(41, 1)},
      {"4100 x 1 of one colour", png_of(4100, 1, 1, std::vector<std::uint8_t>(4100, 0)),
       picture_too_large(4100, 1)},
      {"4097 x 1", header_only(4097, 1), picture_too_large(4097, 1)},
      {"5000 x 5000", header_only(5000, 5000), picture_too_large(5000, 5000)},
      {"16777217 x 1", header_only(16777217, 1), picture_too_large(16777217, 1)},
      {"32769 x 32768", header_only(32769, 32768), picture_too_large(32769, 32768)},
      {"2^31 x 1, beyond the PNG rules", header_only(0x80000000u, 1),
       read_failure(ReadOutcome::kCantRead)},
      {"0 x 1", header_only(0, 1), read_failure(ReadOutcome::kCantRead)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kPng, c.file).result, c.result) << c.what;
  }
}

// A zlib stream of one fixed-Huffman deflate block: a literal 0, then a copy of length 3 at the
// distance of `distance_code`; codes 30 and 31 stand for no distance.
std::string deflate_with_distance_code(unsigned distance_code) {
  std::string stream = "\x78\x01";
  unsigned bits = 0;
  unsigned count = 0;
  const auto put = [&](unsigned value, unsigned width, bool huffman) {
    for (unsigned i = 0; i < width; ++i) {
      const unsigned bit = huffman ? (value >> (width - 1 - i)) & 1 : (value >> i) & 1;
      bits |= bit << count;
      if (++count == 8) {
        stream.push_back(static_cast<char>(bits));
        bits = 0;
        count = 0;
      }
    }
  };
  put(1, 1, false);             // the last block
  put(1, 2, false);             // fixed codes
  put(0x30, 8, true);           // the literal 0
  put(1, 7, true);              // length 3
  put(distance_code, 5, true);  // the distance
  put(0, 7, true);              // the end of the block
  stream.push_back(static_cast<char>(bits));
  return stream + std::string(4, '\0');
}

std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

TEST(PngReader, RefusesEveryFileThatIsNotValidPng) {
  using test_kit::png_chunk;
  using test_kit::png_file;
  using test_kit::png_header;
  using test_kit::zlib_of;
  // 2 x 2 grey, black and white on the diagonals: each row its filter byte and two pixels.
  const std::string header = png_header(2, 2, 8, 0);
  const std::string raw("\0\0\xFF\0\xFF\0", 6);
  const std::string stream = zlib_of(raw);
  const std::string good = png_file(header, stream);
  const std::string iend = png_chunk("IEND", "");
  const std::string idat = png_chunk("IDAT", stream);
  const std::string sig = test_kit::kPngSignature;
  const auto changed = [](std::string bytes, std::size_t at, char by) {
    bytes[at] = static_cast<char>(bytes[at] ^ by);
    return bytes;
  };
  const auto palette_png = [&](const std::string& before) {
    return png_file(png_header(2, 2, 8, 3), zlib_of(std::string(6, '\0')), before);
  };
  // An 8 x 8 grey image from outside, whose deflate stream uses distance code 30.
  const std::string outside = from_hex(
      "89504e470d0a1a0a0000000d4948445200000008000000080800000000e164e1570000001c49444154780163803d"
      "06d863803d06d863803d06d863803d06d8030000000000c4214d240000000049454e44ae426082");
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"distance code 30, from outside", outside},
      {"distance code 30", png_file(png_header(2, 1, 8, 0), deflate_with_distance_code(30))},
      {"distance code 31", png_file(png_header(2, 1, 8, 0), deflate_with_distance_code(31))},
      {"a wrong IHDR CRC", sig + changed(header, 24, 1) + idat + iend},
      {"a wrong IDAT CRC", sig + header + changed(idat, idat.size() - 1, 1) + iend},
      {"a wrong IEND CRC", sig + header + idat + changed(iend, 11, 1)},
      {"a wrong CRC of an ancillary chunk",
       png_file(header, stream, png_chunk("tEXt", "a\0b", true))},
      {"a wrong Adler-32", png_file(header, changed(stream, stream.size() - 1, 1))},
      {"a wrong zlib header", png_file(header, changed(stream, 1, 1))},
      {"a stream that ends early", png_file(header, zlib_of(raw.substr(0, 5)))},
      {"a stream longer than the image", png_file(header, zlib_of(raw + std::string(3, '\0')))},
      {"bytes behind the stream", png_file(header, stream + "x")},
      {"an IDAT behind the stream", sig + header + idat + png_chunk("IDAT", "x") + iend},
      {"filter type 5", png_file(header, zlib_of(std::string("\5\0\xFF\0\xFF\0", 6)))},
      {"no IDAT", sig + header + iend},
      {"no IEND", sig + header + idat},
      {"IHDR not first", sig + idat + header + iend},
      {"two IHDR", sig + header + header + idat + iend},
      {"IDAT chunks apart", sig + header + png_chunk("IDAT", stream.substr(0, 4)) +
                                png_chunk("tEXt", "a\0b") + png_chunk("IDAT", stream.substr(4)) +
                                iend},
      {"an unknown critical chunk", png_file(header, stream, png_chunk("CRIT", ""))},
      {"a chunk type that is no letters", png_file(header, stream, png_chunk("a1b2", ""))},
      {"depth 16 for a palette", png_file(png_header(2, 2, 16, 3), stream)},
      {"depth 3", png_file(png_header(2, 2, 3, 0), stream)},
      {"colour type 5", png_file(png_header(2, 2, 8, 5), stream)},
      {"interlace method 2", changed(good, 28, 3)},
      {"a palette image without PLTE", palette_png("")},
      {"a PLTE of 4 bytes", palette_png(png_chunk("PLTE", "abcd"))},
      {"tRNS before PLTE", palette_png(png_chunk("tRNS", "a") + png_chunk("PLTE", "abc"))},
      {"tRNS longer than the palette",
       palette_png(png_chunk("PLTE", "abc") + png_chunk("tRNS", "ab"))},
      {"a grey tRNS of 1 byte", png_file(header, stream, png_chunk("tRNS", "a"))},
      {"a chunk longer than the file", sig + header + idat.substr(0, 20)},
  };
  ASSERT_EQ(read_as(FileKind::kPng, good).result, kReadWhole);
  for (const auto& c : cases) {
    EXPECT_EQ(read_as(FileKind::kPng, c.file).result, read_failure(ReadOutcome::kCantRead))
        << c.what;
  }
  // What the rules allow stays good: an ancillary chunk of its own, the stream spread over IDAT
  // chunks of a byte each (the Adler-32 in the last four), an empty IDAT in front, bytes behind
  // IEND.
  std::string one_byte_chunks;
  for (const char byte : stream) one_byte_chunks += png_chunk("IDAT", std::string(1, byte));
  for (const std::string& file :
       {png_file(header, stream, png_chunk("tEXt", "a\0b")), sig + header + one_byte_chunks + iend,
        sig + header + png_chunk("IDAT", "") + idat + iend, good + "behind"}) {
    const Read read = read_as(FileKind::kPng, file);
    ASSERT_EQ(read.result, kReadWhole);
    EXPECT_EQ(picture_of(*read.document), "#.\n.#\n");
  }
}

TEST(PngReader, StopsInflatingAtWhatTheDeclaredSizeNeeds) {
  // A 1 x 1 image whose data would inflate to 16 MiB: refused on the first byte too many.
  const std::string bomb = test_kit::png_file(test_kit::png_header(1, 1, 8, 0),
                                              test_kit::zlib_of(std::string(16 << 20, '\0')));
  EXPECT_LT(bomb.size(), 32u << 10);
  EXPECT_EQ(read_as(FileKind::kPng, bomb).result, read_failure(ReadOutcome::kCantRead));
}

TEST(PngReader, ReadsEveryColourTypeAndDepthInterlacedOrNot) {
  // 11 x 7 pixels, so that every pass of the interlacing is cut short; a pixel is dark where the
  // pattern says so, and some dark pixels are transparent where there is alpha.
  constexpr std::size_t kWidth = 11;
  constexpr std::size_t kHeight = 7;
  const auto dark = [](std::size_t x, std::size_t y) { return (x * 3 + y * 5 + x * y) % 7 < 3; };
  const auto clear = [](std::size_t x, std::size_t y) { return (x + y) % 4 == 0; };
  const struct {
    std::uint8_t colour;
    std::uint8_t depth;
  } forms[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
               {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const auto& form : forms) {
    const bool alpha = form.colour == 4 || form.colour == 6;
    const std::uint32_t top = (1u << form.depth) - 1;
    // Dark and light at the middle: at 16 bits, 0x7FFF is dark and 0x8000 light (the high byte
    // decides); lower depths use their ends.
    const std::uint32_t low = form.depth == 16 ? 0x7FFF : 0;
    const std::uint32_t high = form.depth == 16 ? 0x8000 : top;
    const std::size_t samples = form.colour == 2   ? 3
                                : form.colour == 4 ? 2
                                : form.colour == 6 ? 4
                                                   : 1;
    test_kit::SamplePicture picture{kWidth, kHeight, samples, form.depth, {}};
    std::string expected;
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (std::size_t x = 0; x < kWidth; ++x) {
        const bool is_dark = dark(x, y);
        const bool is_clear = alpha && clear(x, y);
        expected += is_dark && !is_clear ? '#' : '.';
        switch (form.colour) {
          case 0:
            picture.values.push_back(is_dark ? low : high);
            break;
          case 2:  // dark blue is dark, yellow light
            for (const std::uint32_t v :
                 is_dark ? std::array{low, low, high} : std::array{high, top, 0u}) {
              picture.values.push_back(v);
            }
            break;
          case 3:  // palette: 0 black, 1 white
            picture.values.push_back(is_dark ? 0 : 1);
            break;
          case 4:
            picture.values.push_back(is_dark ? low : high);
            picture.values.push_back(is_clear ? 0 : top);
            break;
          default:
            for (const std::uint32_t v : {is_dark ? low : high, is_dark ? low : high,
                                          is_dark ? low : high, is_clear ? 0u : top}) {
              picture.values.push_back(v);
            }
        }
      }
      expected += '\n';
    }
    const std::string palette =
        form.colour == 3 ? test_kit::png_chunk("PLTE", std::string("\0\0\0\xFF\xFF\xFF", 6)) : "";
    for (const bool interlaced : {false, true}) {
      const std::string file = test_kit::png_file(
          test_kit::png_header(kWidth, kHeight, form.depth, form.colour, interlaced),
          test_kit::zlib_of(test_kit::png_image_data(picture, interlaced)), palette);
      const Read read = read_as(FileKind::kPng, file);
      const std::string what = "colour " + std::to_string(form.colour) + ", depth " +
                               std::to_string(form.depth) + (interlaced ? ", interlaced" : "");
      ASSERT_EQ(read.result, kReadWhole) << what;
      EXPECT_EQ(picture_of(*read.document), expected) << what;
    }
  }
}

TEST(PngReader, ATransparentColourAndAlphaInThePaletteReadAsEmpty) {
  using test_kit::png_chunk;
  // Four pixels: black, black, grey 0x40, white. tRNS makes the colour it names transparent.
  const std::string grey_stream = test_kit::zlib_of(std::string("\0\0\0\x40\xFF", 5));
  const std::string rgb_stream =
      test_kit::zlib_of(std::string("\0\0\0\0\0\0\0\x40\x40\x40\xFF\xFF\xFF", 13));
  const std::string palette_stream = test_kit::zlib_of(std::string("\0\0\1\2\3", 5));
  const struct {
    const char* what;
    std::string file;
    std::string picture;
  } cases[] = {
      {"grey, black transparent",
       test_kit::png_file(test_kit::png_header(4, 1, 8, 0), grey_stream,
                          png_chunk("tRNS", std::string("\0\0", 2))),
       "..#.\n"},
      {"grey, a key beyond 8 bits matches nothing",
       test_kit::png_file(test_kit::png_header(4, 1, 8, 0), grey_stream,
                          png_chunk("tRNS", std::string("\1\0", 2))),
       "###.\n"},
      {"rgb, grey 0x40 transparent",
       test_kit::png_file(test_kit::png_header(4, 1, 8, 2), rgb_stream,
                          png_chunk("tRNS", std::string("\0\x40\0\x40\0\x40", 6))),
       "##..\n"},
      {"palette, the second entry transparent, the fourth past the palette",
       test_kit::png_file(test_kit::png_header(4, 1, 8, 3), palette_stream,
                          png_chunk("PLTE", std::string("\0\0\0\0\0\0\xFF\xFF\xFF", 9)) +
                              png_chunk("tRNS", std::string("\xFF\x10", 2))),
       "#..#\n"},
  };
  for (const auto& c : cases) {
    const Read read = read_as(FileKind::kPng, c.file);
    ASSERT_EQ(read.result, kReadWhole) << c.what;
    EXPECT_EQ(picture_of(*read.document), c.picture) << c.what;
  }
}

TEST(PngReader, NoPictureDependsOnWhatTheDecodersTablesHeld) {
  // Each file read after the tables were filled with one byte and then with another: the same
  // result and the same cells. Among them a file cut short in the middle of its data and the
  // file from outside whose stream copies from before its start.
  test_kit::SamplePicture picture{9, 5, 1, 8, {}};
  for (std::size_t i = 0; i < 45; ++i) picture.values.push_back(i % 3 == 0 ? 0 : 255);
  const std::string interlaced =
      test_kit::png_file(test_kit::png_header(9, 5, 8, 0, true),
                         test_kit::zlib_of(test_kit::png_image_data(picture, true)));
  const std::string files[] = {
      interlaced,
      interlaced.substr(0, interlaced.size() - 30),
      source_file("tests/convert/palette.png"),
      source_file("tests/convert/index_beyond_palette.png"),
      from_hex("89504e470d0a1a0a0000000d4948445200000008000000080800000000e164e1570000001c49444154"
               "780163803d06d863803d06d863803d06d863803d06d8030000000000c4214d240000000049454e44ae"
               "426082"),
  };
  for (const std::string& file : files) {
    read_as(FileKind::kPng, file);  // so that the filling covers this file's image
    fill_png_work_memory(0x00);
    const Read first = read_as(FileKind::kPng, file);
    fill_png_work_memory(0xFF);
    const Read second = read_as(FileKind::kPng, file);
    ASSERT_EQ(first.result, second.result);
    if (first.result == kReadWhole) {
      EXPECT_EQ(picture_of(*first.document), picture_of(*second.document));
    }
  }
}

// ---- Scaling pictures to a size of cells ----

TEST(CellSize, ParsesWidthByHeightOrAWidthWithinTheLimits) {
  const struct {
    const char* text;
    std::optional<CellSize> size;
  } cases[] = {
      {"40x44", CellSize{40, 44}}, {"1x1", CellSize{1, 1}}, {"4X3", CellSize{4, 3}},
      {"07x08", CellSize{7, 8}},   {"15", CellSize{15, 0}}, {"41x1", std::nullopt},
      {"1x45", std::nullopt},      {"0x3", std::nullopt},   {"3x0", std::nullopt},
      {"x3", std::nullopt},        {"3x", std::nullopt},    {"3x4x5", std::nullopt},
      {"003", std::nullopt},       {"", std::nullopt},      {"a", std::nullopt},
      {"3 x4", std::nullopt},      {"-3", std::nullopt},    {"41", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_cell_size(c.text), c.size) << c.text;
  // A width alone: the height keeps the proportions, rounded to the nearest, at least 1.
  EXPECT_EQ(proportional_rows(10, 200, 100), 5u);
  EXPECT_EQ(proportional_rows(3, 10, 15), 5u);  // 4.5, a half up
  EXPECT_EQ(proportional_rows(3, 10, 14), 4u);  // 4.2
  EXPECT_EQ(proportional_rows(1, 1000, 1), 1u);
  // The size suggested for a picture too large keeps within the limits.
  EXPECT_EQ(fitting_cells(200, 200), (CellSize{40, 40}));
  EXPECT_EQ(fitting_cells(41, 1), (CellSize{40, 1}));
  EXPECT_EQ(fitting_cells(100, 1000), (CellSize{4, 44}));
  EXPECT_EQ(fitting_cells(1, 4096), (CellSize{1, 44}));
}

// The cells of a `width` x `height` picture scaled to `size`, by the plain way: each pixel cut
// into size.columns x size.rows subpixels, every cell then a whole number of them, width x height,
// counted one by one.
std::string supersampled(const std::vector<bool>& dark, std::size_t width, std::size_t height,
                         CellSize size) {
  std::string picture;
  for (std::size_t r = 0; r < size.rows; ++r) {
    for (std::size_t c = 0; c < size.columns; ++c) {
      std::size_t dark_subpixels = 0;
      for (std::size_t v = r * height; v < (r + 1) * height; ++v) {
        for (std::size_t u = c * width; u < (c + 1) * width; ++u) {
          dark_subpixels += dark[(v / size.rows) * width + u / size.columns] ? 1 : 0;
        }
      }
      picture += 2 * dark_subpixels >= width * height ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

TEST(PictureScale, CoverageMatchesTheSupersampledPicture) {
  // Sizes up and down and of other proportions, then drawn at random; densities from empty to
  // full, so that many cells fall near half.
  struct Case {
    std::size_t width, height;
    CellSize size;
  };
  std::vector<Case> cases = {{1, 1, {1, 1}},     {1, 1, {40, 44}},   {3, 2, {40, 44}},
                             {80, 88, {40, 44}}, {81, 89, {40, 44}}, {200, 3, {40, 3}},
                             {3, 200, {2, 44}},  {7, 5, {3, 2}},     {5, 7, {4, 6}},
                             {2, 2, {3, 3}},     {64, 1, {5, 1}}};
  test_kit::RandomBits draws(23);
  while (cases.size() < 120) {
    cases.push_back({1 + draws.next() % 60,
                     1 + draws.next() % 60,
                     {static_cast<std::uint8_t>(1 + draws.next() % kMaxColumns),
                      static_cast<std::uint8_t>(1 + draws.next() % kMaxRows)}});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const unsigned density = static_cast<unsigned>(draws.next() % 1001);
    std::vector<bool> dark(c.width * c.height);
    for (std::size_t p = 0; p < dark.size(); ++p) dark[p] = draws.chance(density);
    Grid grid;
    scale_picture(
        c.width, c.height, c.size,
        [&](std::size_t x, std::size_t y) { return dark[y * c.width + x]; }, grid);
    Document scaled;
    take_picture(grid, c.size.columns, c.size.rows, scaled);
    EXPECT_EQ(picture_of(scaled), supersampled(dark, c.width, c.height, c.size))
        << c.width << " x " << c.height << " to " << int{c.size.columns} << " x "
        << int{c.size.rows};
  }
}

TEST(PictureScale, EveryPictureKindScalesByTheSameRule) {
  // The worked example drawn at 3 pixels a cell in text, bitmap and PNG, scaled back to 4 x 3,
  // and to 2 x 2: a cell half dark is filled.
  std::string text;
  std::string plain = "P1 12 9\n";
  std::vector<std::string> rows = {"##.#", "#...", "#.##"};
  for (std::size_t y = 0; y < 9; ++y) {
    for (std::size_t x = 0; x < 12; ++x) {
      const bool filled = rows[y / 3][x / 3] == '#';
      text += filled ? '#' : '.';
      plain += filled ? "1 " : "0 ";
    }
    text += '\n';
  }
  const std::string png = grey_png(rows, 3);
  for (const auto& [kind, file] :
       {std::pair{FileKind::kPictureText, text}, std::pair{FileKind::kBitmap, plain},
        std::pair{FileKind::kPng, png}}) {
    const Read same = read_as(kind, file, 7, CellSize{4, 3});
    ASSERT_EQ(same.result, kReadWhole);
    EXPECT_EQ(picture_of(*same.document), kWorkedPicture);
    const Read by_width = read_as(kind, file, 7, CellSize{4, 0});
    ASSERT_EQ(by_width.result, kReadWhole);
    EXPECT_EQ(picture_of(*by_width.document), kWorkedPicture);
    // 2 x 2, each cell 6 x 4.5 pixels of the 12 x 9: of the top left 22.5 of its 27 are dark,
    // of the top right 9, of the bottom right 18, and of the bottom left 13.5, exactly half.
    const Read halved = read_as(kind, file, 7, CellSize{2, 2});
    ASSERT_EQ(halved.result, kReadWhole);
    EXPECT_EQ(picture_of(*halved.document), "#.\n##\n");
    // 40 columns across make 30 rows.
    const Read widest = read_as(kind, file, 7, CellSize{40, 0});
    ASSERT_EQ(widest.result, kReadWhole);
    EXPECT_EQ(widest.document->puzzle.rows, 30);
  }
  // A width whose proportional height passes the limit: too large, naming the picture's size.
  EXPECT_EQ(read_as(FileKind::kPictureText, "#\n.\n#\n", 7, CellSize{15, 0}).result,
            picture_too_large(1, 3));
}

TEST(PictureScale, PngGreyLevelsAlphaAndBlocksOffByAPixel) {
  // A pixel is dark below half grey and when at least half opaque; one grey pixel a cell.
  const struct {
    const char* what;
    int channels;
    std::vector<std::uint8_t> pixel;
    bool filled;
  } levels[] = {
      {"grey 127", 1, {127}, true},         {"grey 128", 1, {128}, false},
      {"alpha 128", 2, {0, 128}, true},     {"alpha 127", 2, {0, 127}, false},
      {"dark red", 3, {200, 60, 60}, true}, {"light green", 3, {0, 255, 0}, false},
  };
  for (const auto& level : levels) {
    // 2 x 2 pixels, the top row of that level and the bottom one white: half of the one cell.
    std::vector<std::uint8_t> pixels;
    for (int p = 0; p < 4; ++p) {
      for (std::size_t b = 0; b < level.pixel.size(); ++b) {
        pixels.push_back(p < 2 ? level.pixel[b] : 255);
      }
    }
    const Read read =
        read_as(FileKind::kPng, png_of(2, 2, level.channels, pixels), 7, CellSize{1, 1});
    ASSERT_EQ(read.result, kReadWhole) << level.what;
    EXPECT_EQ(picture_of(*read.document), level.filled ? "#\n" : ".\n") << level.what;
  }
  // The worked example at 8 pixels a cell, shifted off its blocks on a white canvas of the same
  // size: while each cell keeps over half of its own block, it reads the same. Shifted 3 pixels
  // both ways, a cell keeps 5 x 5 of its 64 pixels, and the top left one is lost.
  const std::vector<std::string> rows = {"##.#", "#...", "#.##"};
  const struct {
    int right, down;
    const char* picture;
  } shifts[] = {{1, 1, "##.#\n#...\n#.##\n"},
                {2, 2, "##.#\n#...\n#.##\n"},
                {3, 0, "##.#\n#...\n#.##\n"},
                {0, 3, "##.#\n#...\n#.##\n"},
                {3, 3, ".#..\n##..\n#..#\n"}};
  for (const auto& shift : shifts) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= shift.right && y >= shift.down;
        pixels.push_back(inside && rows[static_cast<std::size_t>((y - shift.down) / 8)]
                                       [static_cast<std::size_t>((x - shift.right) / 8)] == '#'
                             ? 0
                             : 255);
      }
    }
    const Read read = read_as(FileKind::kPng, png_of(32, 24, 1, pixels), 7, CellSize{4, 3});
    ASSERT_EQ(read.result, kReadWhole) << shift.right << ", " << shift.down;
    EXPECT_EQ(picture_of(*read.document), shift.picture) << shift.right << ", " << shift.down;
  }
}

TEST(PngWriter, WritesBlocksThatReadBackToTheSameCells) {
  const Document worked = picture_document(kWorkedPicture);
  const std::string png = written(FileKind::kPng, worked);
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                            static_cast<int>(png.size()), &width, &height, &channels, 1);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 4 * static_cast<int>(kPngCellPixels));
  EXPECT_EQ(height, 3 * static_cast<int>(kPngCellPixels));
  // Plain black and white when nothing larger could be read from it.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[2 * kPngCellPixels], 255);
  stbi_image_free(pixels);
  // Pictures made of larger blocks come back cell for cell too.
  for (const std::string& picture : {std::string("....\n....\n"), std::string("##..\n##..\n"),
                                     std::string("#\n"), std::string("######\n######\n######\n")}) {
    const Read read = read_as(FileKind::kPng, written(FileKind::kPng, picture_document(picture)));
    ASSERT_EQ(read.result, kReadWhole) << picture;
    EXPECT_EQ(picture_of(*read.document), picture);
  }
}

// ---- Writers ----

TEST(Writers, WriteTheWorkedExampleInEveryTextKind) {
  const Read worked = read_as(FileKind::kPuzzleFile, kWorkedFile);
  ASSERT_EQ(worked.result, kReadWhole);
  EXPECT_EQ(written(FileKind::kCommunityText, *worked.document), kWorkedCommunityText);
  EXPECT_EQ(written(FileKind::kPictureText, *worked.document), kWorkedPicture);
  EXPECT_EQ(written(FileKind::kBitmap, *worked.document), "P1\n4 3\n1 1 0 1\n1 0 0 0\n1 0 1 1\n");
  // Without a grid, the community text has no goal; a line without clues is 0.
  const Read empty_line = read_as(FileKind::kPuzzleFile, test_kit::bytes({1, 1, 0, 0}));
  EXPECT_EQ(written(FileKind::kCommunityText, *empty_line.document),
            "width 1\nheight 1\n\nrows\n0\n\ncolumns\n0\n");
}

TEST(Writers, ReportAFailedWriteAtAnyPoint) {
  const Read worked = read_as(FileKind::kPuzzleFile, kWorkedFile);
  for (const FileKind kind :
       {FileKind::kPuzzleFile, FileKind::kCommunityText, FileKind::kPictureText, FileKind::kBitmap,
        FileKind::kPng, FileKind::kSheet}) {
    const std::size_t size = written(kind, *worked.document).size();
    for (const std::size_t capacity : {std::size_t{0}, size / 2, size - 1}) {
      MemoryOutput out(capacity);
      EXPECT_FALSE(write_document(kind, *worked.document, out))
          << static_cast<int>(kind) << " " << capacity;
    }
  }
}

// ---- Round trips ----

TEST(ConvertRoundTrip, RandomPicturesThroughEveryPictureKindAndThePuzzleFile) {
  // The corners of the limits, then sizes and densities drawn at random; an empty and a full
  // picture among them.
  struct Size {
    std::uint8_t columns;
    std::uint8_t rows;
    unsigned density;
  };
  std::vector<Size> sizes = {{1, 1, 500}, {40, 44, 500}, {40, 1, 500}, {1, 44, 500},
                             {8, 8, 0},   {9, 9, 1000},  {40, 44, 0},  {40, 44, 1000}};
  test_kit::RandomBits draws(2024);
  while (sizes.size() < 60) {
    sizes.push_back({static_cast<std::uint8_t>(1 + draws.next() % kMaxColumns),
                     static_cast<std::uint8_t>(1 + draws.next() % kMaxRows),
                     static_cast<unsigned>(draws.next() % 1001)});
  }
  for (std::uint64_t seed = 0; seed < sizes.size(); ++seed) {
    const auto [columns, rows, density] = sizes[seed];
    const test_kit::RandomPuzzle made = test_kit::random_puzzle(seed, columns, rows, density);
    Document original;
    take_picture(made.grid, columns, rows, original);
    const std::string picture = picture_of(original);
    for (const FileKind kind : {FileKind::kPictureText, FileKind::kBitmap, FileKind::kPng}) {
      // picture -> .anl -> picture, and the clues the picture makes.
      const Read as_picture = read_as(kind, written(kind, original), 4096);
      ASSERT_EQ(as_picture.result, kReadWhole) << seed;
      const std::string puzzle_file = written(FileKind::kPuzzleFile, *as_picture.document);
      const Read as_puzzle = read_as(FileKind::kPuzzleFile, puzzle_file);
      ASSERT_EQ(as_puzzle.result, kReadWhole) << seed;
      EXPECT_EQ(clue_bytes_of(*as_puzzle.document), clue_bytes_of(original)) << seed;
      EXPECT_EQ(written(kind, *as_puzzle.document), written(kind, original)) << seed;
      EXPECT_EQ(picture_of(*as_puzzle.document), picture) << seed;
    }
    // .anl -> .non -> .anl, byte for byte.
    const std::string puzzle_file = written(FileKind::kPuzzleFile, original);
    const Read as_text = read_as(
        FileKind::kCommunityText,
        written(FileKind::kCommunityText, *read_as(FileKind::kPuzzleFile, puzzle_file).document));
    ASSERT_EQ(as_text.result, kReadWhole) << seed;
    EXPECT_EQ(written(FileKind::kPuzzleFile, *as_text.document), puzzle_file) << seed;
  }
}

// ---- The sheet, as a renderer draws it ----

bool renderer_installed() {
  static const bool installed = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
  return installed;
}

// The sheet of `content` rendered by rsvg-convert at 10 pixels a millimetre; nothing when the
// renderer refused it (an SVG document that is not well-formed) or is not installed.
class RenderedSheet {
 public:
  RenderedSheet(const Document& document, SheetContent content) {
    // In the working directory, the build's own folder (CTest runs the tests there): in the
    // shared temporary folder the same name would belong to whoever ran the tests first, and
    // another user's run could not write it. Each test its own files: ctest runs the tests side
    // by side.
    const std::string base = std::string("kv_convert_sheet_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(++count_);
    {
      std::ofstream svg(base + ".svg", std::ios::binary);
      MemoryOutput out;
      write_sheet(document, content, out);
      svg << out.bytes();
    }
    std::remove((base + ".png").c_str());
    const std::string command =
        "rsvg-convert -w 2100 -o '" + base + ".png' '" + base + ".svg' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return;
    pixels_ = stbi_load((base + ".png").c_str(), &width_, &height_, &channels_, 1);
  }
  ~RenderedSheet() { stbi_image_free(pixels_); }

  bool rendered() const { return pixels_ != nullptr; }
  // Whether any pixel inside the rectangle at (`left`, `top`), in the sheet's hundredths of a
  // millimetre, is dark.
  bool has_ink_in(long left, long top, long width, long height) const {
    for (long y = top / 10; y < (top + height) / 10; ++y) {
      for (long x = left / 10; x < (left + width) / 10; ++x) {
        if (pixels_[y * width_ + x] < 128) return true;
      }
    }
    return false;
  }
  // Whether any pixel inside the square of side `side` at (`left`, `top`) is dark; its outer
  // fifth, where grid lines run, is left out.
  bool has_ink(long left, long top, long side) const {
    const long margin = side / 5;
    return has_ink_in(left + margin, top + margin, side - 2 * margin, side - 2 * margin);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
  stbi_uc* pixels_ = nullptr;
  static inline int count_ = 0;
};

// The filled cells of the grid of `columns` x `rows` cells of side `cell` at (`left`, `top`), as
// # and . rows.
std::string inked_cells(const RenderedSheet& sheet, long left, long top, long cell, int columns,
                        int rows) {
  std::string picture;
  for (long r = 0; r < rows; ++r) {
    for (long c = 0; c < columns; ++c) {
      picture += sheet.has_ink(left + c * cell, top + r * cell, cell) ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

constexpr long kPageWidth = 21000;
constexpr long kPageHeight = 29700;
const std::string kEmptyWorkedGrid = "....\n....\n....\n";

TEST(Sheet, ARendererShowsTheCluesTheEmptyGridAndTheAnswer) {
  if (!renderer_installed()) GTEST_SKIP() << "rsvg-convert is not installed";
  const Document worked = picture_document(kWorkedPicture);
  const RenderedSheet sheet(worked, SheetContent::kPuzzleAndAnswer);
  ASSERT_TRUE(sheet.rendered());
  const SheetGeometry at = sheet_geometry(worked, SheetContent::kPuzzleAndAnswer);
  ASSERT_EQ(at.row_slots, 2);
  ASSERT_EQ(at.column_slots, 2);
  EXPECT_EQ(inked_cells(sheet, at.grid_left, at.grid_top, at.cell, 4, 3), kEmptyWorkedGrid);
  EXPECT_EQ(inked_cells(sheet, at.answer_left, at.answer_top, at.answer_cell, 4, 3),
            kWorkedPicture);
  // Row clues 2 1 / 1 / 1 2 and column clues 3 / 1 / 1 / 1 1, flush right and flush down.
  EXPECT_EQ(inked_cells(sheet, at.clues_left, at.grid_top, at.cell, 2, 3), "##\n.#\n##\n");
  EXPECT_EQ(inked_cells(sheet, at.grid_left, at.clues_top, at.cell, 4, 2), "...#\n####\n");
  // The answer lies wholly below the cut line, which lies below the puzzle.
  EXPECT_GT(at.cut_line, at.grid_top + 3 * at.cell);
  EXPECT_GT(at.answer_top, at.cut_line);
}

TEST(Sheet, ThePuzzleAloneHasNoAnswerInkAndTheAnswerAloneFillsTheGrid) {
  if (!renderer_installed()) GTEST_SKIP() << "rsvg-convert is not installed";
  const Document worked = picture_document(kWorkedPicture);
  const struct {
    SheetContent content;
    std::string grid;
  } cases[] = {{SheetContent::kPuzzle, kEmptyWorkedGrid}, {SheetContent::kAnswer, kWorkedPicture}};
  for (const auto& c : cases) {
    const RenderedSheet sheet(worked, c.content);
    ASSERT_TRUE(sheet.rendered());
    const SheetGeometry at = sheet_geometry(worked, c.content);
    EXPECT_EQ(at.answer_cell, 0);
    EXPECT_EQ(inked_cells(sheet, at.grid_left, at.grid_top, at.cell, 4, 3), c.grid);
    // The clues as on the sheet with both, and nothing at all below the grid: no answer there.
    EXPECT_EQ(inked_cells(sheet, at.clues_left, at.grid_top, at.cell, 2, 3), "##\n.#\n##\n");
    const long below = at.grid_top + 3 * at.cell + 100;
    EXPECT_FALSE(sheet.has_ink_in(0, below, kPageWidth, kPageHeight - below));
  }
  // A written puzzle sheet has no word of the answer either; a puzzle file with two grids
  // gives the first as the answer.
  EXPECT_EQ(written(FileKind::kPuzzleSheet, worked).find("Answer"), std::string::npos);
  const Read two_grids =
      read_as(FileKind::kPuzzleFile, kWorkedFile + test_kit::bytes({0x10, 0x20, 0x30}));
  const RenderedSheet first(*two_grids.document, SheetContent::kAnswer);
  const SheetGeometry at = sheet_geometry(*two_grids.document, SheetContent::kAnswer);
  EXPECT_EQ(inked_cells(first, at.grid_left, at.grid_top, at.cell, 4, 3), kWorkedPicture);
}

TEST(Sheet, APuzzleWithoutAPictureHasNoAnswer) {
  const Read clues_only = read_as(FileKind::kPuzzleFile, kWorkedClueBytes);
  EXPECT_EQ(sheet_geometry(*clues_only.document, SheetContent::kPuzzleAndAnswer).answer_cell, 0);
  const std::string svg = written(FileKind::kSheet, *clues_only.document);
  EXPECT_EQ(svg.find("Answer"), std::string::npos);
  EXPECT_NE(written(FileKind::kSheet, picture_document(kWorkedPicture)).find("Answer"),
            std::string::npos);
}

// The heading: the title and the author from a community text file, and the size, on every
// sheet. Outside text that is no well-formed XML text would make the renderer refuse the sheet.
TEST(Sheet, TheHeadingShowsTheTitleTheAuthorAndTheSize) {
  const std::string community = "title \"Boat & <Sea> \xFF\x01\"\nby \"A \\\"B\\\" <a@b.org>\"\n" +
                                kWorkedCommunityText.substr(0, kWorkedCommunityText.find("goal"));
  const Read read = read_as(FileKind::kCommunityText, community);
  ASSERT_EQ(read.result, kReadWhole);
  const std::string svg = written(FileKind::kPuzzleSheet, *read.document);
  EXPECT_NE(svg.find(">Boat &amp; &lt;Sea&gt; \xEF\xBF\xBD\xEF\xBF\xBD</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">by A \\&quot;B\\&quot; &lt;a@b.org&gt;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">4 x 3</text>"), std::string::npos) << svg;
  // A picture has no title: the size alone.
  const std::string picture_svg = written(FileKind::kSheet, picture_document(kWorkedPicture));
  EXPECT_NE(picture_svg.find(">4 x 3</text>"), std::string::npos);
  EXPECT_EQ(picture_svg.find("by "), std::string::npos);

  if (!renderer_installed()) GTEST_SKIP() << "rsvg-convert is not installed";
  // The left and right halves of the heading's two lines: the title, the size; the author, and
  // on the answer's sheet the word Answer.
  const SheetGeometry at = sheet_geometry(*read.document, SheetContent::kPuzzle);
  const long half = kPageWidth / 2;
  const auto heading = [&](const RenderedSheet& sheet) {
    std::string ink;
    for (const long baseline : {at.title_baseline, at.author_baseline}) {
      for (const long left : {0l, half})
        ink += sheet.has_ink_in(left, baseline - 250, half, 250) ? '#' : '.';
    }
    return ink;
  };
  const RenderedSheet with_title(*read.document, SheetContent::kPuzzle);
  ASSERT_TRUE(with_title.rendered());
  EXPECT_EQ(heading(with_title), "###.");
  const RenderedSheet without(picture_document(kWorkedPicture), SheetContent::kAnswer);
  ASSERT_TRUE(without.rendered());
  EXPECT_EQ(heading(without), ".#.#");
}

// The largest puzzle still fits the page, its answer too.
TEST(Sheet, TheLargestPuzzleFitsThePage) {
  const Document largest =
      picture_document(test_kit::repeat(44, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.\n"));
  for (const SheetContent content :
       {SheetContent::kPuzzleAndAnswer, SheetContent::kPuzzle, SheetContent::kAnswer}) {
    const SheetGeometry at = sheet_geometry(largest, content);
    EXPECT_GE(at.clues_left, 0);
    EXPECT_LE(at.grid_left + 40 * at.cell, kPageWidth);
    EXPECT_LE(at.grid_top + 44 * at.cell, kPageHeight);
    EXPECT_LE(at.answer_top + 44 * at.answer_cell, kPageHeight);
    EXPECT_GE(at.cell, 250);
  }
}

// Outside text in SVG: UTF-8 kept, what is no UTF-8 or no XML character replaced, the mark-up
// escaped, and a text too wide cut with an ellipsis.
TEST(SvgText, MakesOutsideTextSafeAndFitsItToItsRoom) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::string ellipsis = "\xE2\x80\xA6";
  const struct {
    const char* what;
    std::string text;
    std::size_t room;
    std::string svg;
  } cases[] = {
      {"mark-up", "a&b<c>\"d'", 20, "a&amp;b&lt;c&gt;&quot;d&apos;"},
      {"utf-8 of every length", "\xC3\xA9\xE2\x96\xA0\xF0\x9F\x98\x80", 20,
       "\xC3\xA9\xE2\x96\xA0\xF0\x9F\x98\x80"},
      {"a byte that begins nothing",
       "a\xFF"
       "b",
       20, "a" + r + "b"},
      {"a lone continuation byte", "\x80", 20, r},
      {"an overlong slash", "\xC0\xAF", 20, r + r},
      {"a surrogate", "\xED\xA0\x80", 20, r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 20, r + r + r + r},
      {"a character cut short",
       "\xE2\x96"
       "x\xE2",
       20, r + "x" + r},
      {"controls but the tab, and U+FFFE", std::string("\x00\x01\t\x7F\xEF\xBF\xBE", 7), 20,
       r + r + "\t\x7F" + r},
      {"just fits", "abcde", 5, "abcde"},
      {"cut", "abcdef", 5, "abcd" + ellipsis},
      {"escapes count once", "&&&&", 3, "&amp;&amp;" + ellipsis},
      {"wide characters count twice", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5,
       "\xE6\x97\xA5\xE6\x9C\xAC" + ellipsis},
      {"a wide character does not fit the last unit", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4,
       "\xE6\x97\xA5" + ellipsis},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    TextWriter svg(out);
    write_svg_text(svg, c.text, c.room);
    EXPECT_EQ(out.bytes(), c.svg) << c.what;
  }
}

// ---- Messages ----

TEST(ConvertMessages, NameTheFileTheLineAndTheColumn) {
  const FileName name("p.non");
  const struct {
    ReadResult result;
    std::string text;
  } cases[] = {
      {read_failure(ReadOutcome::kCantRead), "Can't read \"p.non\".\r\n"},
      {read_failure(ReadOutcome::kCantRead, 12), "Can't read \"p.non\", line 12.\r\n"},
      {read_failure(ReadOutcome::kCantRead, 2, 105),
       "Can't read \"p.non\", line 2, column 105.\r\n"},
      {read_failure(ReadOutcome::kTooLarge, 3), "Too large \"p.non\".\r\n"},
      {read_failure(ReadOutcome::kColours, 3), "Colours in \"p.non\".\r\n"},
      {picture_too_large(200, 150),
       "Too large \"p.non\": 200 x 150 pixels, more than 40 x 44 cells; give a SIZE such as 40x30 "
       "to scale it.\r\n"},
      {picture_too_large(4097, 3), "Too large \"p.non\": more than 4096 x 4096 pixels.\r\n"},
  };
  for (const auto& c : cases) {
    MemoryOutput out;
    EXPECT_TRUE(write_read_failure(out, c.result, name));
    EXPECT_EQ(out.bytes(), c.text);
  }
}

// One name for FROM and TO is the same file when the command line gave one word twice, and
// names cut to one when the words differ behind the 72 bytes that a name keeps.
TEST(ConvertMessages, TellTheSameFileFromNamesCutToOne) {
  const std::string long_name(80, 'n');
  const struct {
    std::vector<std::string> pieces;
    std::string_view opening;
  } cases[] = {
      {{"p.anl", "p.anl"}, kSameFile},
      {{"p.anl p.anl"}, kSameFile},
      {{long_name, long_name, "ignored"}, kSameFile},
      {{"kv_solve.anl"}, kSameFile},  // the second name the default
      {{long_name + "a", long_name + "b"}, kNamesCutToOne},
      {{long_name, long_name.substr(0, 72)}, kNamesCutToOne},
      {{long_name.substr(0, 72), long_name + "\x01"}, kNamesCutToOne},
      {{long_name + "ab", long_name + "ba"}, kNamesCutToOne},
  };
  for (const auto& c : cases) {
    std::vector<const char*> pieces;
    for (const std::string& piece : c.pieces) pieces.push_back(piece.c_str());
    EXPECT_EQ(same_name_opening(CommandTail(pieces.data(), pieces.size())), c.opening)
        << c.pieces[0];
  }
}

}  // namespace
}  // namespace kv::convert
