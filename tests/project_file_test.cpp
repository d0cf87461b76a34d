// Project files: round trips, the key set renewal on opening, and reading
// altered, cut and foreign files.
#include "core/project_file.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "core/key.h"
#include "core/stream_seal.h"
#include "core/view_code_file.h"
#include "lib/app_keys.h"
#include "lib/cipher.h"
#include "protected_file_support.h"

namespace {

using testsupport::Payload;
using testsupport::ReadFile;
using testsupport::SharedKeys;
using testsupport::SplitMessages;
using testsupport::WriteFile;

// Message index of each record: the type definition stands before record 16.
constexpr std::size_t Msg(int record) { return record <= 15 ? record - 1 : record; }
// Message 15 sits between record 15 (message 14) and record 16 (message 16), which is why Msg
// shifts records above 15 by one.
constexpr std::size_t kTypeDefinitionMsg = 15;

// Each test works in its own temporary directory through Path; Write and Read go through real
// files, so the reader sees exactly the bytes it is given.
class ProjectFileTest : public testsupport::TempDirTest {
 protected:
  // Writes with the shared test keys unless others are given, and returns the file's bytes so that
  // tests can alter or cut them.
  std::string Write(const std::string& db, const std::string& view, const Core::KeyMaterial& keys = SharedKeys()) {
    const auto path = Path("p.QOVE");
    EXPECT_TRUE(Core::WriteProjectFile(keys, path, db, view));
    return ReadFile(path);
  }

  // Every byte string goes to the same file name, overwriting the previous one, so a loop of reads
  // leaves a single file behind.
  Lib::Result<Core::ProjectContents> Read(const std::string& file) {
    WriteFile(Path("in.QOVE"), file);
    return Core::ReadProjectFile(Path("in.QOVE"));
  }
};

TEST_F(ProjectFileTest, RoundTripsViewAndImage) {
  // The explicit length keeps the embedded zero byte, where a plain C-string constructor would
  // stop.
  const std::string binary_image("SQLite format 3\0\x01\xff\x80", 20);
  const struct {
    std::string db, view;
  } cases[] = {{"", ""}, {binary_image, "{\"views\":[]}"}, {std::string(100000, 'q'), "视图"}};
  for (const auto& c : cases) {
    const std::string file = Write(c.db, c.view);
    auto read = Read(file);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->dbData, c.db);
    EXPECT_EQ(read->viewData, c.view);
    EXPECT_EQ(read->serverKey, "");
    EXPECT_EQ(SplitMessages(file).size(), 19u);                    // the records, the type definition and the seal
    EXPECT_EQ(Payload(file, Msg(14)).size(), c.view.size() + 16);  // empty view: the IV alone
  }
}

TEST_F(ProjectFileTest, RecordLayout) {
  const std::string file = Write("db", "view");
  const auto spans = SplitMessages(file);
  // Pairs of record number and payload size in bytes; records not listed are not size-checked
  // here, and record 8 is checked as a whole message below.
  const std::size_t payload_sizes[][2] = {{1, 20}, {2, 23},   {3, 21},   {4, 21},  {5, 36},   {6, 40},
                                          {7, 40}, {10, 256}, {11, 256}, {12, 16}, {15, 272}, {17, 18}};
  for (auto [record, size] : payload_sizes) EXPECT_EQ(Payload(file, Msg(record)).size(), size) << record;
  const std::string index = testsupport::Message(file, spans[Msg(8)]);
  // The index message may hold either of two values, so both are accepted.
  EXPECT_TRUE(index == std::string("\x03\x04\x00\x00", 4) || index == std::string("\x03\x04\x00\x02", 4));
  EXPECT_EQ(testsupport::Message(file, spans[kTypeDefinitionMsg]),
            std::string("\x0E\xFF\x81\x01\x01\x02\xFF\x82\x00\x01\x06\x01\x40\x00\x00", 15));
  // Record 3 is enciphered with the program key alone, which lets the test decipher it and read
  // the version.
  EXPECT_EQ(Lib::DecryptData(Lib::ProgramKey(), Payload(file, Msg(3))).value(), "1.0.0");
}

TEST_F(ProjectFileTest, TwoSavesDifferInEveryEncipheredRecord) {
  const std::string a = Write("same db", "same view");
  const std::string b = Write("same db", "same view");
  // Fresh enciphering on each save makes every listed payload differ even for identical input;
  // record 8 is not listed, and record 16 is compared as a whole message.
  for (int record : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17})
    EXPECT_NE(Payload(a, Msg(record)), Payload(b, Msg(record))) << record;
  EXPECT_NE(testsupport::Message(a, SplitMessages(a)[Msg(16)]), testsupport::Message(b, SplitMessages(b)[Msg(16)]));
  // The second save still reads back, so these differences are not damage.
  EXPECT_TRUE(Read(b));
}

TEST_F(ProjectFileTest, EveryChangedByteOfACheckedRecordIsRefused) {
  const std::string file = Write("tiny db", "v");
  const auto spans = SplitMessages(file);
  std::vector<std::size_t> checked;
  // Records 1 to 11, 15 to 17 and the type definition are the messages the reader checks; records
  // 12 to 14 are tried separately in the next test.
  for (int record = 1; record <= 11; ++record) checked.push_back(Msg(record));
  for (int record : {15, 16, 17}) checked.push_back(Msg(record));
  checked.push_back(kTypeDefinitionMsg);
  for (std::size_t m : checked) {
    for (std::size_t i = spans[m].offset; i < spans[m].offset + spans[m].size; ++i) {
      std::string altered = file;
      // The lowest bit of each byte is flipped, one byte at a time, and every such read must fail.
      altered[i] ^= 0x01;
      auto read = Read(altered);
      EXPECT_FALSE(read) << "message " << m << " byte " << i;
    }
  }
}

TEST_F(ProjectFileTest, ChangedUncheckedRecordsNeverCrashTheReader) {
  const std::string file = Write("tiny db", "v");
  const auto spans = SplitMessages(file);
  for (int record : {12, 13, 14}) {
    // Framing, IV and the first and last enciphered bytes of each record.
    const auto& s = spans[Msg(record)];
    // Every byte in the first 40 and the last 20 of a record is tried, plus every 37th byte in
    // between, which keeps the loop short on large records.
    for (std::size_t i = s.offset; i < s.offset + s.size;
         i += (i < s.offset + 40 || i + 20 >= s.offset + s.size) ? 1 : 37) {
      std::string altered = file;
      altered[i] ^= 0x80;
      auto read = Read(altered);
      // A read that still succeeds must still give back the untouched database.
      if (read) {
        EXPECT_EQ(read->dbData, "tiny db");
      }
    }
  }
}

TEST_F(ProjectFileTest, IdentityAndVersionMessages) {
  const std::string file = Write("db", "view");
  const auto flip_cipher_byte = [&](int record) {
    std::string altered = file;
    // The 4 framing bytes and the 16-byte IV come before that byte.
    altered[SplitMessages(file)[Msg(record)].offset + 4 + 16] ^= 0x01;  // first enciphered byte
    return altered;
  };
  // Each identity record gives its own error text when its first enciphered byte changes.
  EXPECT_EQ(Read(flip_cipher_byte(1)).error().text, "未知文件类型");
  EXPECT_EQ(Read(flip_cipher_byte(2)).error().text, "未知程序文件");
  EXPECT_EQ(Read(flip_cipher_byte(4)).error().text, "未知程序版权");
  EXPECT_EQ(Read(flip_cipher_byte(5)).error().text, "未知程序所有");
  EXPECT_EQ(Read(flip_cipher_byte(6)).error().text, "未知程序网站");
  EXPECT_EQ(Read(flip_cipher_byte(7)).error().text, "未知程序报告邮箱");

  const auto with_version = [&](const std::string& v) {
    // Replaces record 3's payload with a newly enciphered version and leaves the other records as
    // written.
    return testsupport::WithPayload(file, Msg(3), Lib::EncryptData(Lib::ProgramKey(), v).value());
  };
  EXPECT_EQ(Read(with_version("1.0.1")).error().text, "程序版本太低，请升级到最新版本！");
  // Both of these versions get past the version check but have no key, so the failure comes from
  // the key step.
  EXPECT_EQ(Read(with_version("1.0.0-rc.1+build")).error().text, "invalid AES key size 0");
  EXPECT_EQ(Read(with_version("1.0")).error().text, "invalid AES key size 0");  // older, but no key for it
  EXPECT_EQ(Read(with_version("x\x01")).error().text, "不是工程文件");          // e.g. a view code file
  EXPECT_EQ(Read("plain text, no records").error().text, "不是工程文件");
  // Real view code files: their third record deciphers to fresh noise each
  // time, which must never pass for a version or reach a later step.
  for (int i = 0; i < 8; ++i) {
    // The file is written again on each turn, so its third record deciphers to new bytes every
    // time.
    ASSERT_TRUE(Core::WriteViewCodeFile(SharedKeys(), Path("v.QOVC"), "db", "view", "info", "pw"));
    EXPECT_EQ(Core::ReadProjectFile(Path("v.QOVC")).error().text, "不是工程文件");
  }
  // Even the same version, enciphered afresh, changes bytes the seal covers.
  EXPECT_EQ(Read(with_version("1.0.0")).error().text, Core::kDamagedFile);

  std::string index_two = file;
  // Setting the fourth byte of the index message to 4 points the reader past its key array, and
  // the read is refused with the error shown.
  index_two[SplitMessages(file)[Msg(8)].offset + 3] = 0x04;
  EXPECT_EQ(Read(index_two).error().text, "RSA数组索引越界");
}

TEST_F(ProjectFileTest, EmptyAndCutFilesFail) {
  const std::string file = Write("db", "view");
  // Without a whole first record it is no project file at all.
  EXPECT_EQ(Read("").error().text, "不是工程文件");
  const auto spans = SplitMessages(file);
  const auto seal = spans.back();
  for (const auto& s : spans) {
    // Cuts inside the seal itself are checked after the loop.
    if (s.offset == seal.offset) break;
    // Cut in the middle of a record: the first record gives the not-a-project error, every later
    // one an early end of stream.
    EXPECT_EQ(Read(file.substr(0, s.offset + s.size / 2)).error().text,
              &s == &spans.front() ? "不是工程文件" : "record stream: unexpected EOF");
    // A cut at a record's end is checked only when more records follow before the seal, because a
    // cut just before the seal gives a whole file without a seal.
    if (s.offset + s.size < seal.offset) {
      EXPECT_EQ(Read(file.substr(0, s.offset + s.size)).error().text, "record stream: unexpected EOF");
    }
  }
  // A cut seal is damage; no seal at all is a file of an older copy.
  EXPECT_EQ(Read(file.substr(0, seal.offset + seal.size / 2)).error().text, Core::kDamagedFile);
  // A file that ends just before the seal reads as one written without a seal.
  EXPECT_TRUE(Read(file.substr(0, seal.offset)));
  EXPECT_FALSE(Core::ReadProjectFile(Path("missing.QOVE")));
}

TEST_F(ProjectFileTest, FailedSaveKeepsThePreviousFile) {
  const auto path = Path("keep.QOVE");
  WriteFile(path, "previous content");
  Core::KeyMaterial broken = SharedKeys();
  // A public key that cannot be parsed makes the write fail before anything replaces the existing
  // file.
  broken.localPublicKey = "not a key";
  EXPECT_EQ(Core::WriteProjectFile(broken, path, "db", "view").error().text, "无效的PEM格式公钥");
  EXPECT_EQ(ReadFile(path), "previous content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no temporary file left

  // A path inside a directory that does not exist fails as well.
  EXPECT_FALSE(Core::WriteProjectFile(SharedKeys(), Path("no-such-dir") / "p.QOVE", "db", "view"));
}

TEST_F(ProjectFileTest, OpeningRenewsTheKeySetAndTakesTheServerKey) {
  Core::KEY key;
  ASSERT_TRUE(key.initAppKeys());
  ASSERT_TRUE(key.EncryptProjectData(Path("a.QOVE"), "database image", "view text"));

  // Snapshot records the key set before opening, so the test can show which keys the opening
  // renews.
  const auto before = key.Snapshot();
  auto opened = key.DecryptProjectData(Path("a.QOVE"));
  ASSERT_TRUE(opened) << opened.error().text;
  EXPECT_EQ(opened->ViewData, "view text");
  EXPECT_EQ(opened->DbData, "database image");
  EXPECT_NE(key.GetDocumentKey(), before->documentKey);
  EXPECT_NE(key.GetPrivateKeyPEM(), before->localPrivateKey);
  EXPECT_NE(key.GetDisplayPrivateKeyPEM(), before->displayPrivateKey);
  EXPECT_EQ(key.GetServerKey(), BuildSettings::kDefaultServerKey);  // the file carried none

  Core::KeyMaterial with_server_key = SharedKeys();
  with_server_key.serverKey = "server-key-of-the-file";
  ASSERT_TRUE(Core::WriteProjectFile(with_server_key, Path("b.QOVE"), "db", "v"));
  ASSERT_TRUE(key.DecryptProjectData(Path("b.QOVE")));
  EXPECT_EQ(key.GetServerKey(), "server-key-of-the-file");

  // A failed opening leaves the key set as it was.
  const auto kept = key.Snapshot();
  // Keeping only the first 500 bytes cuts the file, so the opening fails partway through.
  WriteFile(Path("cut.QOVE"), ReadFile(Path("b.QOVE")).substr(0, 500));
  auto failed = key.DecryptProjectData(Path("cut.QOVE"));
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().text, "");
  // Comparing whole snapshots shows that no key changed, including the server key taken from
  // b.QOVE.
  EXPECT_EQ(key.Snapshot(), kept);
}

}  // namespace
