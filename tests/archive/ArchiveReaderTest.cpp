// The container: real archives, markers, name matching, stored, solid and
// encrypted members, broken headers and bounds, each with its log entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ArchiveTestSupport.h"
#include "ArchiveWriter.h"
#include "support/TempDir.h"
#include "archive/ArchiveReader.h"
#include "resources/DataFiles.h"

namespace {

// The field clean carries meaning only when ok is false; after a success it keeps its initial
// true.
struct Result {
  bool ok = false;
  std::vector<uint8_t> bytes;
  bool clean = true;
  std::vector<LogEntry> log;
};

// Extracts from memory and copies the outcome, so tests need not free anything. The size starts at
// 777 so that a failure which forgets to reset it to 0 shows up in clean.
Result ExtractFrom(const std::vector<uint8_t>& archive, const char* name, const char* password = nullptr) {
  LogReader log;
  unsigned char* buffer = nullptr;
  unsigned size = 777;
  Result r;
  r.ok = ExtractFileFromMemory(&buffer, &size, name, archive.data(), archive.size(), password) != 0;
  // On success the size is the reader's own count, so comparing bytes also checks the reported
  // length.
  if (r.ok) r.bytes.assign(buffer, buffer + size);
  else r.clean = buffer == nullptr && size == 0;
  std::free(buffer);
  r.log = log.Entries();
  return r;
}

// The same check through the entry point that opens the archive by path, always without a
// password.
Result ExtractFromFile(const std::string& path, const char* name) {
  LogReader log;
  unsigned char* buffer = nullptr;
  unsigned size = 777;
  Result r;
  r.ok = ExtractFile(&buffer, &size, name, path.c_str(), nullptr) != 0;
  if (r.ok) r.bytes.assign(buffer, buffer + size);
  else r.clean = buffer == nullptr && size == 0;
  std::free(buffer);
  r.log = log.Entries();
  return r;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<unsigned> Lines(const Result& r) {
  std::vector<unsigned> lines;
  for (auto& e : r.log) lines.push_back(e.line);
  return lines;
}

// What a failure must look like: null and 0, the reason, the closing line.
void ExpectFailure(const Result& r, std::vector<unsigned> reasons) {
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.clean);
  // Reasons of {751} become {411, 751, 450}. The whole list is compared, so an additional log
  // entry fails the test too.
  reasons.insert(reasons.begin(), 411);
  reasons.push_back(450);
  EXPECT_EQ(Lines(r), reasons);
}

// Other tests patch these members by position, so their order matters: 0 is first.txt, 1 the one
// in a folder, 2 third.bin. The contents differ, so a mix-up of members is noticed.
std::vector<uint8_t> ThreeStored() {
  return BuildRawArchive({StoredMember("first.txt", Bytes("one")), StoredMember("data\\Second.TXT", Bytes("two")),
                          StoredMember("third.bin", std::vector<uint8_t>(100, 0xAB))});
}

TEST(ArchiveReader, RealSingleMemberArchive) {
  Result r = ExtractFromFile(TestDataPath("rar/v20_single.rar"), "clam.exe");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes.size(), 544u);
  // The checksum is taken over the returned bytes by the test, independently of the reader's own
  // check.
  EXPECT_EQ(Crc32Of(r.bytes), 0xef073cfdu);
  EXPECT_EQ(Lines(r), (std::vector<unsigned>{411, 450}));
  // Entry 0 is the opening line (411), so the closing message is entry 1.
  EXPECT_EQ(r.log[1].message, "Extracted 544 Bytes.");
}

TEST(ArchiveReader, RealTwoMemberArchive) {
  Result a = ExtractFromFile(TestDataPath("rar/v20_two_members.rar"), "a.txt");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()), "This is a.txt, the first member.\n");
  EXPECT_EQ(Crc32Of(a.bytes), 0x3189566bu);
  // Reaching the second member means stepping over the first one's packed data, and the upper-case
  // name must still match.
  Result b = ExtractFromFile(TestDataPath("rar/v20_two_members.rar"), "B.TXT");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), "And this is b.txt, the second one.\n");
  EXPECT_EQ(Crc32Of(b.bytes), 0x7c864666u);
}

TEST(ArchiveReader, RealArchivesListWithGoodCrcs) {
  std::vector<ArchiveMember> members;
  // Starts as true, so the check below proves that ListArchive really wrote the flag.
  bool solid = true;
  ASSERT_TRUE(ListArchive(TestDataPath("rar/v20_two_members.rar").c_str(), members, &solid));
  EXPECT_FALSE(solid);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "a.txt");
  // For so short a text the packed form is larger than the content, 46 bytes against 33, and must
  // be accepted.
  EXPECT_EQ(members[0].packedSize, 46u);
  EXPECT_EQ(members[0].unpackedSize, 33u);
  EXPECT_EQ(members[0].method, 0x33u);
  EXPECT_TRUE(members[0].crcOk);
  EXPECT_TRUE(members[1].crcOk);
}

TEST(ArchiveReader, LogEntriesHaveTheirFormat) {
  Result r = ExtractFromFile(TestDataPath("rar/v20_single.rar"), "clam.exe");
  // The raw text is read after the extraction, which is what writes the entries being checked.
  std::vector<uint8_t> text = ReadBytes(LogReader::Path());
  std::string log(text.begin(), text.end());
  // rfind with position 0 can match at the very start alone, so this is a "begins with" test.
  EXPECT_EQ(log.rfind("Debug log of Dovrel's RAR reader\n~^~~~~~~~~~~~~~~~~~~~~~~~~~~~~^~\n(executable compiled on ", 0), 0u);
  EXPECT_NE(log.find(" ms (line 450 in ArchiveReader.cpp):\n              - Extracted 544 Bytes.\n"), std::string::npos);
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_NE(r.log[0].message.find("clam.exe"), std::string::npos);
  EXPECT_NE(r.log[0].message.find("v20_single.rar"), std::string::npos);
}

TEST(ArchiveReader, NamesMatchInAnyCaseWithEitherSlash) {
  auto archive = ThreeStored();
  // The last name shows that an underscore also matches the folder separator.
  for (const char* name : {"data\\Second.TXT", "data/second.txt", "DATA/SECOND.txt", "data_second.txt"}) {
    Result r = ExtractFrom(archive, name);
    ASSERT_TRUE(r.ok) << name;
    EXPECT_EQ(r.bytes, Bytes("two"));
  }
}

TEST(ArchiveReader, MissingMember) {
  Result r = ExtractFrom(ThreeStored(), "fourth.txt");
  // A search that runs off the end of the archive is reported as a failed read of the next name
  // (751); the closing entry then gives the name that was asked for.
  ExpectFailure(r, {751});
  EXPECT_EQ(r.log[1].message, "Couldn't read next filename from archive (I/O error).");
  EXPECT_NE(r.log[2].message.find("fourth.txt"), std::string::npos);
}

TEST(ArchiveReader, PrivateMarkerReadsLikeTheRarMarker) {
  auto archive = ThreeStored();
  // Replaces just the seven marker bytes, so the main header behind them stays as it was.
  std::memcpy(archive.data(), "Dovrel!", 7);
  Result r = ExtractFrom(archive, "third.bin");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, std::vector<uint8_t>(100, 0xAB));
}

TEST(ArchiveReader, StoredMemberOfHundredBytes) {
  Result r = ExtractFrom(ThreeStored(), "third.bin");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, std::vector<uint8_t>(100, 0xAB));
  EXPECT_EQ(r.log.back().message, "Extracted 100 Bytes.");
}

TEST(ArchiveReader, BrokenHeaderCrcWithGoodContentIsExtracted) {
  RawMember m = StoredMember("x.txt", Bytes("content"));
  // A wrong header checksum is logged as 556 but does not stop the extraction, because the content
  // still passes its own check.
  m.headCrc = 0x1234;
  Result r = ExtractFrom(BuildRawArchive({m}), "x.txt");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, Bytes("content"));
  EXPECT_EQ(Lines(r), (std::vector<unsigned>{411, 556, 450}));
  EXPECT_EQ(r.log[1].message, "file header broken");
}

TEST(ArchiveReader, EncryptedMemberWithoutPasswordFailsItsCrc) {
  // The packed bytes are "encrypted": they are not the content.
  RawMember m = StoredMember("secret", Bytes("plain text"));
  // Ten bytes, as long as the real content, so the sizes still agree and the checksum is what
  // reveals the difference.
  m.packed = Bytes("xxxxxxxxxx");
  m.flags |= 0x04;
  Result r = ExtractFrom(BuildRawArchive({m}), "secret");
  ExpectFailure(r, {824});
  EXPECT_EQ(r.log[1].message, "CRC32 error - file couldn't be decompressed correctly!");
}

TEST(ArchiveReader, OldEncryptionWithPasswordIsNotSupported) {
  RawMember m = StoredMember("secret", Bytes("plain text"));
  // Here the packed bytes are the plain content. With a password given, the refusal (1372) comes
  // before any checksum error could be logged.
  m.flags |= 0x04;
  m.version = 15;
  ExpectFailure(ExtractFrom(BuildRawArchive({m}), "secret", "password"), {1372});
  // The password is never written to the log.
  std::vector<uint8_t> text = ReadBytes(LogReader::Path());
  EXPECT_EQ(std::string(text.begin(), text.end()).find("password"), std::string::npos);
}

TEST(ArchiveReader, ThirdMemberOfASolidArchive) {
  std::vector<PackEntry> entries;
  // The shared sentence gives later members something to refer back to in earlier ones, while the
  // number closing each line keeps them distinct: member2 counts from 200 to 249.
  std::string shared = "the words that every member of this archive repeats, again and again. ";
  for (int i = 0; i < 3; ++i) {
    std::string text;
    for (int k = 0; k < 50; ++k) text += shared + std::to_string(i * 100 + k) + "\n";
    entries.push_back({"member" + std::to_string(i), Bytes(text), 0});
  }
  PackOptions options;
  options.solid = true;
  std::vector<uint8_t> archive = BuildArchive(entries, options);
  Result r = ExtractFrom(archive, "member2");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, entries[2].data);

  // Alone, the third member's data does not decode: it needs the state the
  // first two leave.
  size_t third = FileHeaderOffset(archive, 2);
  // The first 20 bytes are the 7-byte marker and the 13-byte main header; the third member then
  // follows directly.
  std::vector<uint8_t> alone(archive.begin(), archive.begin() + 20);
  alone.insert(alone.end(), archive.begin() + long(third), archive.end());
  // The index works out to 23: the header now starts at 20, and the low byte of its flags is 3
  // bytes in.
  alone[third - third + 20 + 3] &= ~0x10;  // no longer continues
  EXPECT_FALSE(ExtractFrom(alone, "member2").ok);
}

TEST(ArchiveReader, OldFormatIsRefused) {
  // Twenty bytes are enough for a marker and a main header, so the refusal comes from the leading
  // bytes and not from the length.
  std::vector<uint8_t> archive = {0x52, 0x45, 0x7E, 0x5E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Result r = ExtractFrom(archive, "x");
  // Two reasons are logged: the specific one where the type is recognised, then the general "Not a
  // RAR file".
  ExpectFailure(r, {677, 727});
  EXPECT_EQ(r.log[1].message, "Attention: format as OLD detected! Can't handel archive!");
  EXPECT_EQ(r.log[2].message, "Not a RAR file");
}

TEST(ArchiveReader, UnknownArchiveType) {
  // The text is 23 bytes long, so it too is refused for its type and not for being short.
  Result r = ExtractFrom(Bytes("PK\x03\x04 this is a zip file"), "x");
  ExpectFailure(r, {705, 727});
  EXPECT_EQ(r.log[1].message,
            "unknown archive type (only plain RAR supported (normal and solid archives), SFX and Volumes are NOT "
            "supported!)");
}

TEST(ArchiveReader, ArchiveShorterThanItsMarkerOrMainHeader) {
  // Four bytes cannot hold the 7-byte marker. Below, 15 bytes hold the marker but just 8 of the 13
  // main header bytes. Both log 727 alone, with no entry about the type.
  ExpectFailure(ExtractFrom(Bytes("Rar!"), "x"), {727});
  auto archive = ThreeStored();
  archive.resize(15);
  ExpectFailure(ExtractFrom(archive, "x"), {727});
}

TEST(ArchiveReader, MissingArchiveFile) {
  TempDir dir;
  // The archive cannot be opened, so the one reason is 733 and no message about its format
  // follows.
  Result r = ExtractFromFile("nowhere.rar", "x");
  ExpectFailure(r, {733});
  EXPECT_EQ(r.log[1].message, "Error opening file.");
}

TEST(ArchiveReader, SubBlockIsNotSupported) {
  auto archive = ThreeStored();
  // Byte 2 of a block header is its type. The second member is changed, so the reader has passed
  // one good member before it meets the sub-block on the way to third.bin.
  archive[FileHeaderOffset(archive, 1) + 2] = 0x77;
  Result r = ExtractFrom(archive, "third.bin");
  ExpectFailure(r, {757});
  EXPECT_EQ(r.log[1].message, "Sorry, sub-headers not supported.");
}

TEST(ArchiveReader, UnknownVersionIsRefused) {
  RawMember m = StoredMember("x", Bytes("abc"));
  // The name matches and the content is intact, so the version number alone causes the refusal.
  m.version = 29;
  Result r = ExtractFrom(BuildRawArchive({m}), "x");
  ExpectFailure(r, {791});
  EXPECT_EQ(r.log[1].message, "unknown compression method");
}

TEST(ArchiveReader, OtherBlocksAreSkipped) {
  // A comment block (type 0x75) with data before the member.
  std::vector<uint8_t> archive = ThreeStored();
  // Two checksum bytes, the type, the flags 0x8000 announcing a data size, a header size of 11, a
  // data size of 3, then the data. The reader has to advance 11 + 3 = 14 bytes.
  std::vector<uint8_t> comment = {0, 0, 0x75, 0x00, 0x80, 11, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  // Offset 20 is where the first file header begins, after the marker (7) and the main header
  // (13).
  archive.insert(archive.begin() + 20, comment.begin(), comment.end());
  Result r = ExtractFrom(archive, "third.bin");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes.size(), 100u);
}

TEST(ArchiveReader, MainHeaderExtrasAreSkipped) {
  std::vector<uint8_t> archive = ThreeStored();
  // The header size is at byte 5 of the main header, which itself follows the 7-byte marker. The
  // reader must use this size rather than assume 13.
  archive[7 + 5] = 20;  // main header of 20 bytes: 7 more
  archive.insert(archive.begin() + 20, 7, 0xEE);
  Result r = ExtractFrom(archive, "first.txt");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, Bytes("one"));
}

// Bounds: every broken field ends in a clean failure with one reason.
TEST(ArchiveReader, HeaderSizeBelowSeven) {
  auto archive = ThreeStored();
  // Bytes 5 and 6 hold the header size, low byte first. Checksum, type, flags and size already
  // take 7 bytes, so 6 is impossible. The damage is in the first member, yet it also stops the
  // search for the third.
  archive[FileHeaderOffset(archive, 0) + 5] = 6;
  archive[FileHeaderOffset(archive, 0) + 6] = 0;
  ExpectFailure(ExtractFrom(archive, "third.bin"), {751});
}

TEST(ArchiveReader, NameLongerThanItsHeader) {
  auto archive = ThreeStored();
  // Byte 26 is the low byte of the name length: 200 is claimed for the nine characters of
  // "first.txt".
  archive[FileHeaderOffset(archive, 0) + 26] = 200;
  ExpectFailure(ExtractFrom(archive, "first.txt"), {751});
}

TEST(ArchiveReader, PackedDataBeyondTheEnd) {
  auto archive = ThreeStored();
  size_t at = FileHeaderOffset(archive, 2);
  // The packed size is at bytes 7 to 10, low byte first. Setting byte 9 to 0x10 adds 0x100000, so
  // 100 becomes 1048676, far past the end.
  archive[at + 9] = 0x10;  // packed size of about a megabyte
  ExpectFailure(ExtractFrom(archive, "third.bin"), {751});
}

TEST(ArchiveReader, TruncatedArchive) {
  auto archive = ThreeStored();
  // The cut falls in the data of third.bin, whose header is still whole, so the declared size has
  // to be checked against what is left.
  archive.resize(archive.size() - 10);
  ExpectFailure(ExtractFrom(archive, "third.bin"), {751});
  // Members before the cut still come out.
  EXPECT_TRUE(ExtractFrom(archive, "first.txt").ok);
}

TEST(ArchiveReader, StoredMemberShorterThanItsSizeFailsItsCrc) {
  RawMember m = StoredMember("x", Bytes("0123456789"));
  // Four of the ten bytes remain. The archive itself is consistent, so the failure appears at the
  // content checksum (824) and not while reading headers (751).
  m.packed.resize(4);
  ExpectFailure(ExtractFrom(BuildRawArchive({m}), "x"), {824});
}

TEST(ArchiveReader, LongNameIsCutAndTheHeaderReportedBroken) {
  std::string name(300, 'n');
  // The 300-character name is found by its first 259 characters, which is as much as the reader
  // keeps. The entry 556 is a warning here, as the content still comes out.
  Result r = ExtractFrom(BuildRawArchive({StoredMember(name, Bytes("long"))}), std::string(259, 'n').c_str());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, Bytes("long"));
  EXPECT_EQ(Lines(r), (std::vector<unsigned>{411, 556, 450}));
}

TEST(DataFiles, FallBackToTheArchiveWithoutDataFolder) {
  TempDir dir;
  std::vector<PackEntry> entries = {{"script.txt", Bytes("@color 0 0 1000 1 0 0 1\r\n"), 0},
                                    {"scenes/intro.sce", Bytes("scene"), 0}};
  // The file name has to match kDataArchive, which LoadDataFile looks for relative to the working
  // folder.
  WriteBytes(dir.path() + "/okra_rulez.rar", BuildArchive(entries, PackOptions{}));
  int size = -1;
  unsigned char* script = LoadDataFile("script.txt", &size);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(script), size_t(size)), "@color 0 0 1000 1 0 0 1\r\n");
  std::free(script);
  // Upper case and a backslash must find the member stored as "scenes/intro.sce", so the name
  // rules hold for the archive as well as for loose files.
  unsigned char* scene = LoadDataFile("SCENES\\Intro.sce", &size);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(size, 5);
  std::free(scene);
  // With neither a loose file nor a member of that name the result is null, and there is nothing
  // to free.
  EXPECT_EQ(LoadDataFile("absent.jpg", &size), nullptr);
}

TEST(DataFiles, LooseFileOverridesTheArchive) {
  TempDir dir;
  WriteBytes(dir.path() + "/okra_rulez.rar",
             BuildArchive({{"script.txt", Bytes("from the archive"), 0}}, PackOptions{}));
  // Both sources hold script.txt with different contents, so the text returned tells which one was
  // read.
  dir.Write("data/script.txt", "loose");
  int size = 0;
  unsigned char* script = LoadDataFile("script.txt", &size);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(script), size_t(size)), "loose");
  std::free(script);
}

TEST(DataFiles, LooseFileIsFoundInAnyLetterCase) {
  TempDir dir;
  // The folder and the file name both differ in case from the request below, so each part of the
  // path has to be matched without regard to case.
  dir.Write("data/Scenes/INTRO.sce", "loose");
  int size = 0;
  unsigned char* scene = LoadDataFile("scenes\\intro.SCE", &size);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(scene), size_t(size)), "loose");
  std::free(scene);
  // No archive was written in this test, so a name without a loose file has nothing to fall back
  // on and gives null.
  EXPECT_EQ(LoadDataFile("scenes\\outro.sce", &size), nullptr);
}

}  // namespace
