/*
 * Checks how pictures become OpenGL textures: how CreateTextures cuts a picture into power-of-two
 * tiles, what texels each alpha source gives, and when textures are deleted or used again. Most
 * tests build an Image in memory, call CreateTextures, then look at its tiles through BindTile and
 * either read the texels back or draw them and read the window. Expected values come from tables
 * or from a formula that gives each pixel its own colour. The last group turns on the keeping of
 * data files and follows textures from a released image to the next one, between
 * BeginKeptTilesRound and EndKeptTilesRound.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "display/draw/Draw.h"
#include "resources/DataFileCache.h"
#include "resources/Image.h"
#include "display/Texture.h"
#include "support/GLTestWindow.h"

namespace {

using Texel = std::array<int, 4>;

// Reads textures back (glGetTexImage), which only a desktop context can.
class TexelTest : public GLTest {
 protected:
  // Set in the constructor because googletest runs it before SetUp, so the choice is in place when
  // GLTest::SetUp runs.
  TexelTest() { context = GLContextKind::DesktopCompatibility; }
};

// The tile's texels as RGBA, rows from texture row 0.
std::vector<Texel> ReadTexels(Image* image, int index) {
  const TextureTile& tile = image->tiles[index];
  // Sized from the tile, not from the texture, so it relies on level 0 being exactly tile.w by
  // tile.h texels.
  std::vector<unsigned char> bytes(static_cast<size_t>(tile.w) * tile.h * 4);
  BindTile(image, index);
  // The buffer has no room for row padding. An alignment of 8 would stretch the 4-byte row of a
  // one-texel-wide tile to 8 bytes and write past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  std::vector<Texel> texels;
  for (size_t i = 0; i < bytes.size(); i += 4) texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
  return texels;
}

// Zero and negative numbers have no such power and give 0. The last case is the largest int, whose
// answer is the highest power of two an int can hold.
TEST(LargestPowerOfTwoTest, Table) {
  const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 128}, {256, 256},
                                       {480, 256}, {640, 512}, {0x7FFFFFFF, 0x40000000}};
  for (auto [n, expected] : cases) EXPECT_EQ(LargestPowerOfTwo(n), expected) << n;
}

struct Decomposition {
  int width, height;
  std::vector<std::array<int, 4>> tiles;  // x, y, w, h
};

class TileDecompositionTest : public TexelTest, public ::testing::WithParamInterface<Decomposition> {};

TEST_P(TileDecompositionTest, TilesCoverThePictureColumnByColumn) {
  const Decomposition& c = GetParam();
  Image* image = CreateImage(c.width, c.height, 3, true);
  CreateTextures(image, kAlphaNone);
  // Must stop the test on a mismatch, since the loop below uses the image's tile count to index
  // the expected list.
  ASSERT_EQ(image->tileCount, static_cast<int>(c.tiles.size()));
  for (int i = 0; i < image->tileCount; ++i) {
    const TextureTile& t = image->tiles[i];
    EXPECT_EQ((std::array<int, 4>{t.x, t.y, t.w, t.h}), c.tiles[i]) << "tile " << i;
    EXPECT_NE(t.texture, 0u);
  }
  ReleaseImage(image);
}

// Each side is split greedily into falling powers of two: 640 = 512 + 128 and 480 = 256 + 128 + 64
// + 32, which makes 2 × 4 = 8 tiles. A whole column is listed before the next begins, so tile 4 is
// the top of the 128-wide column at x = 512. Sides of one pixel still get a tile, as in 3 × 5,
// split into 2 + 1 and 4 + 1.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TileDecompositionTest,
    ::testing::Values(Decomposition{640, 480,
                                    {{0, 0, 512, 256},
                                     {0, 256, 512, 128},
                                     {0, 384, 512, 64},
                                     {0, 448, 512, 32},
                                     {512, 0, 128, 256},
                                     {512, 256, 128, 128},
                                     {512, 384, 128, 64},
                                     {512, 448, 128, 32}}},
                      Decomposition{3, 5, {{0, 0, 2, 4}, {0, 4, 2, 1}, {2, 0, 1, 4}, {2, 4, 1, 1}}},
                      Decomposition{256, 256, {{0, 0, 256, 256}}},
                      Decomposition{1, 1, {{0, 0, 1, 1}}}));

// Every pixel of a 3 × 5 picture distinct, so a texel from the wrong place shows.
unsigned char Code(int x, int y, int c) { return static_cast<unsigned char>(40 * x + 7 * y + 3 * c + 10); }

// Rows of these tiles take 6 or 3 bytes, not a multiple of four, so an upload with OpenGL's
// default unpack alignment of 4 would skew every row after the first. Code stays below 256 here
// (at most 80 + 28 + 6 + 10 = 124), so no two bytes of the picture are equal through wrapping.
TEST_F(TexelTest, NarrowTilesHoldTheirPixelsTightlyPacked) {
  Image* image = MakeImage(3, 5, 3, [](int x, int y, unsigned char* p) {
    for (int c = 0; c < 3; ++c) p[c] = Code(x, y, c);
  });
  CreateTextures(image, kAlphaNone);
  ASSERT_EQ(image->tileCount, 4);
  for (int i = 0; i < image->tileCount; ++i) {
    const TextureTile& tile = image->tiles[i];
    std::vector<Texel> texels = ReadTexels(image, i);
    for (int ty = 0; ty < tile.h; ++ty)
      for (int tx = 0; tx < tile.w; ++tx) {
        const Texel& t = texels[ty * tile.w + tx];
        // Texel positions count from the tile's corner; adding its origin gives the picture's
        // pixel. Texel (0, 0) of the tile at (2, 4) must hold pixel (2, 4).
        int x = tile.x + tx, y = tile.y + ty;
        EXPECT_EQ((Texel{t[0], t[1], t[2], t[3]}), (Texel{Code(x, y, 0), Code(x, y, 1), Code(x, y, 2), 255}))
            << "tile " << i << " at " << x << "," << y;
      }
  }
  ReleaseImage(image);
}

TEST_F(TexelTest, NarrowTilesDrawInPlace) {
  Image* image = MakeImage(3, 5, 3, [](int x, int y, unsigned char* p) {
    for (int c = 0; c < 3; ++c) p[c] = Code(x, y, c);
  });
  CreateTextures(image, kAlphaNone);
  // Nearest filtering keeps neighbouring colours from blending, so the exact comparison below can
  // hold.
  SetTextureParams(image, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
  Set2DProjection();
  draw::Disable(draw::Feature::DepthTest);
  // Each picture pixel becomes a 20 × 20 square, probed at its centre, away from the edges: pixel
  // (2, 4) is read at (50, 90).
  const int scale = 20;
  for (int i = 0; i < image->tileCount; ++i) {
    const TextureTile& t = image->tiles[i];
    BindTile(image, i);
    draw::Begin(draw::Primitive::Quads);
    draw::TexCoord(0, 0);
    draw::Vertex(t.x * scale, t.y * scale);
    draw::TexCoord(0, 1);
    draw::Vertex(t.x * scale, (t.y + t.h) * scale);
    draw::TexCoord(1, 1);
    draw::Vertex((t.x + t.w) * scale, (t.y + t.h) * scale);
    draw::TexCoord(1, 0);
    draw::Vertex((t.x + t.w) * scale, t.y * scale);
    draw::End();
  }
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(ReadPixel(x * scale + scale / 2, y * scale + scale / 2), (Rgb{Code(x, y, 0), Code(x, y, 1), Code(x, y, 2)}))
          << x << "," << y;
  ReleaseImage(image);
}

struct AlphaCase {
  const char* label;
  int channels;         // of the picture
  // 0 and 1 are passed to CreateTextures as they are; 2 selects the overload that takes a mask
  // image. The mask sizes are unused, and left 0, in the other cases.
  int source;           // 0, 1, or 2 for the mask below
  int maskWidth, maskHeight, maskChannels;
  int x, y;             // texel probed
  Texel expected;
};

class AlphaSourceTest : public TexelTest, public ::testing::WithParamInterface<AlphaCase> {};

// Luminance texels read back as RGBA give the luminance in red only.
// Picture: grey 60 / colour (200, 90, 30), except pixel (1, 0) black and
// pixel (2, 0) pure green. Mask: grey 77, or colour (255, 0, 0).
TEST_P(AlphaSourceTest, TexelsFollowTheAlphaSource) {
  const AlphaCase& c = GetParam();
  Image* picture = MakeImage(4, 4, c.channels, [&](int x, int y, unsigned char* p) {
    unsigned char rgb[3] = {200, 90, 30};
    if (y == 0 && x == 1) rgb[0] = rgb[1] = rgb[2] = 0;
    if (y == 0 && x == 2) rgb[0] = 0, rgb[1] = 255, rgb[2] = 0;
    if (c.channels == 1)
      p[0] = (y == 0 && x == 1) ? 0 : (y == 0 && x == 2) ? 255 : 60;
    else
      for (int i = 0; i < 3; ++i) p[i] = rgb[i];
  });
  // Stays null unless the source is 2, and is passed to ReleaseImage below either way.
  Image* mask = nullptr;
  if (c.source == 2) {
    mask = MakeImage(c.maskWidth, c.maskHeight, c.maskChannels, [&](int, int, unsigned char* p) {
      if (c.maskChannels == 1)
        p[0] = 77;
      else
        p[0] = 255, p[1] = 0, p[2] = 0;
    });
    CreateTextures(picture, mask);
  } else {
    CreateTextures(picture, c.source);
  }
  ASSERT_EQ(picture->tileCount, 1);
  // The 4 is the picture's width. With a single tile, texel and picture coordinates agree, so (3,
  // 3) is entry 15.
  Texel texel = ReadTexels(picture, 0)[c.y * 4 + c.x];
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(texel[i], c.expected[i], 1) << "component " << i;
  ReleaseImage(mask);
  ReleaseImage(picture);
}

// With source 1 a colour picture turns white and its green becomes the alpha: (200, 90, 30) gives
// 90 and black gives 0. A grey one gives its level, 60, as alpha. Masks lie unscaled at the top
// left corner: a 2 × 2 mask gives 77 at (1, 1), but 0 at (3, 1) and (1, 3), outside it. The pure
// red mask gives 76, about 0.299 of 255.
INSTANTIATE_TEST_SUITE_P(
    Sources, AlphaSourceTest,
    ::testing::Values(
        AlphaCase{"greyOpaque", 1, 0, 0, 0, 0, 3, 3, {60, 0, 0, 255}},
        AlphaCase{"colourOpaque", 3, 0, 0, 0, 0, 3, 3, {200, 90, 30, 255}},
        AlphaCase{"greyOwnAlpha", 1, 1, 0, 0, 0, 3, 3, {255, 0, 0, 60}},
        AlphaCase{"colourBlackBecomesClear", 3, 1, 0, 0, 0, 1, 0, {255, 255, 255, 0}},
        AlphaCase{"colourGreenBecomesOpaque", 3, 1, 0, 0, 0, 2, 0, {255, 255, 255, 255}},
        AlphaCase{"colourAlphaIsGreen", 3, 1, 0, 0, 0, 3, 3, {255, 255, 255, 90}},
        AlphaCase{"greyWithMask", 1, 2, 4, 4, 1, 3, 3, {60, 0, 0, 77}},
        AlphaCase{"colourWithMask", 3, 2, 4, 4, 1, 3, 3, {200, 90, 30, 77}},
        AlphaCase{"insideSmallMask", 3, 2, 2, 2, 1, 1, 1, {200, 90, 30, 77}},
        AlphaCase{"rightOfSmallMask", 3, 2, 2, 2, 1, 3, 1, {200, 90, 30, 0}},
        AlphaCase{"belowSmallMask", 3, 2, 2, 2, 1, 1, 3, {200, 90, 30, 0}},
        AlphaCase{"wideMaskKeepsItsRows", 3, 2, 9, 4, 1, 3, 3, {200, 90, 30, 77}},
        AlphaCase{"colourMaskGivesLuminance", 3, 2, 4, 4, 3, 3, 3, {200, 90, 30, 76}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TexelTest, FourChannelPicturesGetTilesWithoutContent) {
  Image* image = MakeImage(8, 8, 4, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = p[3] = 9; });
  CreateTextures(image, kAlphaNone);
  ASSERT_EQ(image->tileCount, 1);
  BindTile(image, 0);
  // Starts at -1 so that the 0 expected below must come from OpenGL, which reports width 0 for a
  // level never given an image.
  GLint width = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 0);
  ReleaseImage(image);
}

TEST_F(TexelTest, RebuildingReplacesTheOldTexturesAndDestructionDeletesThem) {
  Image* image = CreateImage(640, 480, 3, true);
  CreateTextures(image, kAlphaNone);
  std::vector<GLuint> old;
  for (int i = 0; i < image->tileCount; ++i) old.push_back(image->tiles[i].texture);
  // Shrink the picture: the tile count follows the new call.
  image->record->width = 256;
  image->record->height = 256;
  CreateTextures(image, kAlphaFromPixels);
  EXPECT_EQ(image->tileCount, 1);
  GLuint current = image->tiles[0].texture;
  int alive = 0;
  for (GLuint name : old)
    if (name != current && glIsTexture(name)) alive++;
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(glIsTexture(current));
  ReleaseImage(image);
  EXPECT_FALSE(glIsTexture(current));
}

TEST_F(TexelTest, SetTextureParamsSetsEveryTileAndCountsThem) {
  Image* bare = CreateImage(4, 4, 3, true);
  // Without CreateTextures an image has no tiles, so nothing is set and the count is 0.
  EXPECT_EQ(SetTextureParams(bare, draw::TextureFilter::Nearest, draw::TextureWrap::Clamp), 0);
  Image* image = CreateImage(3, 5, 3, true);
  CreateTextures(image, kAlphaNone);
  // The two filters differ, and so do the two wraps, so arguments passed on in the wrong order
  // would show.
  EXPECT_EQ(SetTextureParams(image, draw::TextureFilter::Nearest, draw::TextureFilter::Linear, draw::TextureWrap::Clamp,
                             draw::TextureWrap::Repeat),
            4);
  for (int i = 0; i < 4; ++i) {
    // BindTile returns the name it bound and leaves it bound; the getters below read that
    // texture's parameters.
    EXPECT_EQ(BindTile(image, i), image->tiles[i].texture);
    draw::TextureFilter minifying, magnifying;
    draw::TextureWrap s, t;
    draw::GetTextureFilters(minifying, magnifying);
    draw::GetTextureWraps(s, t);
    EXPECT_EQ(minifying, draw::TextureFilter::Nearest);
    EXPECT_EQ(magnifying, draw::TextureFilter::Linear);
    EXPECT_EQ(s, draw::TextureWrap::Clamp);
    EXPECT_EQ(t, draw::TextureWrap::Repeat);
  }
  // Valid indices are 0 to 3; one past the end yields 0, which is no texture's name.
  EXPECT_EQ(BindTile(image, 4), 0u);
  ReleaseImage(image);
  ReleaseImage(bare);
}

}  // namespace

namespace {

// Keeping is switched on for each test here and off again before the base class tears down, so it
// does not carry over into other tests.
class TextureKeptTilesTest : public TexelTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    KeepDataFiles(true);
  }
  void TearDown() override {
    KeepDataFiles(false);
    GLTest::TearDown();
  }
};

// A grey picture of one level.
Image* GreyPicture(unsigned char level) {
  // 24 × 8 splits into a 16-wide and an 8-wide tile, so the reuse test follows more than one
  // texture.
  Image* image = CreateImage(24, 8, 1, true);
  std::fill(image->Pixels(), image->Pixels() + 24 * 8, level);
  return image;
}

// Binds tile 0 and leaves it bound, as WrapS does; both report on the first tile only.
draw::TextureFilter MinifyingFilter(Image* image) {
  BindTile(image, 0);
  draw::TextureFilter minifying, magnifying;
  draw::GetTextureFilters(minifying, magnifying);
  return minifying;
}

draw::TextureWrap WrapS(Image* image) {
  BindTile(image, 0);
  draw::TextureWrap s, t;
  draw::GetTextureWraps(s, t);
  return s;
}

// While the data files are kept, a picture made again with the same pixels
// and alpha gets the textures built before, set back to a new texture's
// parameters; other pixels or another alpha get textures of their own, and
// a round deletes the tiles it did not ask for.
// (Luminance textures read back as RGBA give the level in red alone.)
TEST_F(TextureKeptTilesTest, SamePixelsAndAlphaGetTheKeptTextures) {
  Image* first = GreyPicture(90);
  CreateTextures(first, kAlphaFromPixels);
  // Differs from a new texture's parameters on purpose, so the reset checked further down can be
  // seen.
  SetTextureParams(first, draw::TextureFilter::Linear, draw::TextureWrap::Clamp);
  std::vector<unsigned> names;
  for (int i = 0; i < first->tileCount; ++i) names.push_back(first->tiles[i].texture);
  // The names outlive the image: releasing it leaves its textures to be found by the next picture
  // with the same pixels and alpha.
  ReleaseImage(first);

  BeginKeptTilesRound();
  Image* again = GreyPicture(90);
  CreateTextures(again, kAlphaFromPixels);
  ASSERT_EQ(again->tileCount, static_cast<int>(names.size()));
  for (int i = 0; i < again->tileCount; ++i) EXPECT_EQ(again->tiles[i].texture, names[i]) << i;
  // These are the values OpenGL itself gives a new texture.
  EXPECT_EQ(MinifyingFilter(again), draw::TextureFilter::NearestMipmapLinear);
  EXPECT_EQ(WrapS(again), draw::TextureWrap::Repeat);
  EXPECT_EQ(ReadTexels(again, 0)[0], (Texel{255, 0, 0, 90}));

  // Held by one image, they are not handed to a second.
  Image* twin = GreyPicture(90);
  CreateTextures(twin, kAlphaFromPixels);
  EXPECT_NE(twin->tiles[0].texture, names[0]);
  // One level away from the kept picture, so even the smallest change in the pixels must lead to
  // other textures.
  Image* other = GreyPicture(91);
  CreateTextures(other, kAlphaFromPixels);
  EXPECT_EQ(ReadTexels(other, 0)[0], (Texel{255, 0, 0, 91}));
  Image* opaque = GreyPicture(90);
  CreateTextures(opaque, kAlphaNone);
  EXPECT_EQ(ReadTexels(opaque, 0)[0], (Texel{90, 0, 0, 255}));
  EndKeptTilesRound();
  // Released before the next round begins, so that no image still holds the textures when that
  // round ends.
  for (Image* image : {again, twin, other, opaque}) ReleaseImage(image);

  // A round that asks for none of them deletes them all.
  BeginKeptTilesRound();
  EndKeptTilesRound();
  for (unsigned name : names) EXPECT_FALSE(glIsTexture(name)) << name;
}

}  // namespace
