// View code files: round trips, key derivations, the password, the size
// limit, and reading altered, cut and foreign files.
#include "core/view_code_file.h"

#include <gtest/gtest.h>

#include "core/key.h"
#include "core/project_file.h"
#include "core/stream_seal.h"
#include "core/view_code_keys.h"
#include "lib/app_keys.h"
#include "lib/cipher.h"
#include "lib/rsa.h"
#include "protected_file_support.h"

namespace {

using testsupport::Payload;
using testsupport::ReadFile;
using testsupport::SharedKeys;
using testsupport::SplitMessages;
using testsupport::WriteFile;
namespace keys = Core::ViewCodeKeys;

// Message index of each record: the type definition stands before record 18.
constexpr std::size_t Msg(int record) { return record <= 17 ? record - 1 : record; }
// Msg skips index 17 for records: Msg(17) is 16 and Msg(18) is 18. The type definition fills index
// 17 between them.
constexpr std::size_t kTypeDefinitionMsg = 17;

// What a reader derives from the password and the first records.
struct Derived {
  // d is the iteration count that record 2 carries. b, e and l are the values Derive fills in from
  // the later steps.
  long d = 0;
  std::string b, e, l;
};

// Follows the reader's chain of keys. Application RSA key 0 deciphers record 2 to d.
// PasswordDigest(password, d) gives b, which deciphers record 3 to e, an index into the
// application key table. Key e deciphers record 4 to the document key. HeaderKey of that key and b
// gives l, which deciphers the header records.
Derived Derive(const std::string& file, const std::string& password) {
  Derived x;
  auto app0 = Lib::PEM2PrivateKey(Lib::GetAppRsaKey(0).value()).value();
  x.d = std::stol(Lib::DecryptRSAData(app0, Payload(file, Msg(2))).value());
  x.b = keys::PasswordDigest(password, x.d).value();
  x.e = Lib::DecryptData(x.b, Payload(file, Msg(3))).value();
  auto app_e = Lib::PEM2PrivateKey(Lib::GetAppRsaKey(std::stoi(x.e)).value()).value();
  const std::string document_key = Lib::DecryptRSAData(app_e, Payload(file, Msg(4))).value();
  x.l = keys::HeaderKey(document_key, x.b).value();
  return x;
}

class ViewCodeFileTest : public testsupport::TempDirTest {
 protected:
  // Every call writes to the same path v.QOVC, so each export replaces the one before. The test
  // receives the file's bytes.
  std::string Write(const std::string& db, const std::string& view, const std::string& info = "info",
                    const std::string& password = "pw") {
    const auto path = Path("v.QOVC");
    auto written = Core::WriteViewCodeFile(SharedKeys(), path, db, view, info, password);
    EXPECT_TRUE(written) << written.error().text;
    return ReadFile(path);
  }

  // Writes the bytes to in.QOVC before importing them, so a test can pass in altered or cut
  // copies. An empty limits argument means the default limits.
  Lib::Result<Core::DecryptViewCodeResult> Read(const std::string& file, const std::string& password = "pw",
                                                const Core::ViewCodeLimits& limits = {}) {
    WriteFile(Path("in.QOVC"), file);
    return Core::ImportViewCode(Path("in.QOVC"), password, limits);
  }

  // The reader's error text, or "" when it read the file.
  static std::string ErrorOf(const Lib::Result<Core::DecryptViewCodeResult>& r) { return r ? "" : r.error().text; }

  // Only checks that some error came back; the wording is tested elsewhere.
  static void ExpectNoData(const Lib::Result<Core::DecryptViewCodeResult>& r) { EXPECT_NE(ErrorOf(r), ""); }
};

TEST_F(ViewCodeFileTest, RoundTripsEverything) {
  // Fills the image with (i * 7919) % 251, which repeats every 251 bytes and includes zero bytes.
  // For example, i = 1 gives 138.
  std::string image(300000, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7919) % 251);
  const struct {
    std::string db, view, info, password;
  } cases[] = {{"", "", "", "000000"}, {image, "{\"pages\":[1]}", "作者", "密码 with spaces"}};
  for (const auto& c : cases) {
    const std::string file = Write(c.db, c.view, c.info, c.password);
    auto r = Read(file, c.password);
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(r->DbData, c.db);
    EXPECT_EQ(r->ViewData, c.view);
    EXPECT_EQ(r->ViewInfo, c.info);
    EXPECT_EQ(r->ServerKey, SharedKeys().serverKey);
    // The info is read back from the same file without a password.
    EXPECT_EQ(Core::ReadViewCodeInfo(Path("in.QOVC")).value(), c.info);
  }
}

TEST_F(ViewCodeFileTest, KeySetExportAndImportLeaveTheKeySetAlone) {
  Core::KEY key;
  ASSERT_TRUE(key.initAppKeys());
  key.InitServerKey();
  // Export, import and a failed import with a wrong password must all leave the key set exactly as
  // this snapshot.
  const auto before = key.Snapshot();
  ASSERT_TRUE(key.ExportViewCode(Path("k.QOVC"), "image bytes", "view", "info", "pw"));
  auto r = Core::ImportViewCode(Path("k.QOVC"), "pw");
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->DbData, "image bytes");
  EXPECT_EQ(r->ServerKey, key.GetServerKey());
  // The result is ignored on purpose; only the effect on the key set is checked below.
  Core::ImportViewCode(Path("k.QOVC"), "wrong");
  EXPECT_EQ(key.Snapshot(), before);
}

TEST_F(ViewCodeFileTest, RecordLayoutAndDerivedValues) {
  const std::string file = Write("db", "view", "information");
  const Derived x = Derive(file, "pw");
  // d must fall within 10000 to 19999, and e can only name application key 0 or 1.
  EXPECT_GE(x.d, 10000);
  EXPECT_LE(x.d, 19999);
  EXPECT_TRUE(x.e == "0" || x.e == "1");
  EXPECT_EQ(Payload(file, Msg(3)).size(), 17u);
  // Record 1 uses the fixed ProgramKey, so the info is readable without the password. Record 6
  // holds the same text under the header key l.
  EXPECT_EQ(Lib::DecryptData(Lib::ProgramKey(), Payload(file, Msg(1))).value(), "information");
  EXPECT_EQ(Lib::DecryptData(x.l, Payload(file, Msg(6))).value(), "information");
  EXPECT_EQ(Lib::DecryptData(x.l, Payload(file, Msg(10))).value(), "1.0.0");
  // Pairs of (record, payload size in bytes). Records 2 and 4, which Derive deciphers with RSA,
  // are 256 bytes.
  const std::size_t sizes[][2] = {{2, 256}, {4, 256}, {7, 256}, {8, 20},  {9, 23},   {10, 21},
                                  {11, 21}, {12, 36}, {13, 40}, {14, 40}, {17, 272}, {19, 272}};
  for (auto [record, size] : sizes) EXPECT_EQ(Payload(file, Msg(record)).size(), size) << record;
  EXPECT_EQ(testsupport::Message(file, SplitMessages(file)[kTypeDefinitionMsg]),
            std::string("\x0E\xFF\x81\x01\x01\x02\xFF\x82\x00\x01\x06\x01\x40\x00\x00", 15));
  // 21 records, plus the type definition, plus the seal, give 23 messages.
  EXPECT_EQ(SplitMessages(file).size(), 23u);  // the records, the type definition and the seal
}

// Each case places the sum s in the bytes at index e: inner gets min(s, 255) and body gets the
// rest. For example, s = 509 gives 255 and 254. The iteration count is 10000 up to s = 142, 15000
// at 143, and 45000 at 509. Both values of e are checked.
TEST_F(ViewCodeFileTest, OuterKeyIterationsFollowTheDigitSum) {
  const std::string u(16, 'u'), b(32, 'b');
  const struct {
    unsigned s;
    long iterations;
  } cases[] = {{120, 10000}, {131, 10000}, {142, 10000}, {143, 15000}, {509, 45000}};
  for (const auto& c : cases) {
    for (int e : {0, 1}) {
      std::string body(32, '\0'), inner(32, '\0');
      body[e] = static_cast<char>(c.s - std::min(c.s, 255u));
      inner[e] = static_cast<char>(std::min(c.s, 255u));
      EXPECT_EQ(keys::OuterDbKey(u, b, body, inner, e).value(), Lib::CryptPasswd(u, b, c.iterations).value())
          << c.s << " e=" << e;
    }
  }
}

// Two exports of identical input must differ in every record from 1 to 21.
TEST_F(ViewCodeFileTest, TwoExportsDifferInEveryEncipheredRecord) {
  const std::string a = Write("same", "same");
  const std::string b = Write("same", "same");
  const auto spans_a = SplitMessages(a), spans_b = SplitMessages(b);
  for (int record = 1; record <= 21; ++record)
    EXPECT_NE(testsupport::Message(a, spans_a[Msg(record)]), testsupport::Message(b, spans_b[Msg(record)])) << record;
}

TEST_F(ViewCodeFileTest, WrongPasswordAndForeignFilesGiveNoData) {
  const std::string file = Write("db", "view");
  // Each wrong password deciphers e to other noise; now and then that noise
  // is a key index, and the answer must still be the password.
  std::vector<std::string> wrong{"Pw", ""};
  for (int i = 0; i < 40; ++i) wrong.push_back("wrong " + std::to_string(i));
  for (const auto& password : wrong) {
    auto answer = Read(file, password);
    ExpectNoData(answer);
    // Every wrong password, including one whose noise happens to decipher e to a valid key index,
    // must get the same password error.
    EXPECT_EQ(ErrorOf(answer), "密码错误") << password;
  }

  ASSERT_TRUE(Core::WriteProjectFile(SharedKeys(), Path("p.QOVE"), "db", "view"));
  // A project file written by the same keys is refused as not a view code file.
  auto project = Core::ImportViewCode(Path("p.QOVE"), "pw");
  ExpectNoData(project);
  EXPECT_EQ(ErrorOf(project), "不是视图编码文件");  // record 2 is no RSA block
  EXPECT_EQ(ErrorOf(Read("plain text, no records")), "不是视图编码文件");

  ExpectNoData(Read(""));
  ExpectNoData(Core::ImportViewCode(Path("missing.QOVC"), "pw"));
  const auto seal = SplitMessages(file).back();
  // A cut halfway through any message always fails. A cut at the end of a message fails only for
  // messages that end before the seal starts.
  for (const auto& s : SplitMessages(file)) {
    ExpectNoData(Read(file.substr(0, s.offset + s.size / 2)));
    if (s.offset + s.size < seal.offset) ExpectNoData(Read(file.substr(0, s.offset + s.size)));
  }
  // A cut inside the seal counts as damage. A cut just before the seal reads as a file that has no
  // seal.
  EXPECT_EQ(ErrorOf(Read(file.substr(0, seal.offset + seal.size / 2))), Core::kDamagedFile);
  EXPECT_EQ(ErrorOf(Read(file.substr(0, seal.offset))), "");  // no seal: a file of an older copy
}

TEST_F(ViewCodeFileTest, VersionAndIdentityMessages) {
  const std::string file = Write("db", "view");
  const Derived x = Derive(file, "pw");
  // Builds a copy of the file in which one record's payload is replaced by new text enciphered
  // under l.
  const auto with = [&](int record, const std::string& plain) {
    return testsupport::WithPayload(file, Msg(record), Lib::EncryptData(x.l, plain).value());
  };
  EXPECT_EQ(ErrorOf(Read(with(10, "1.0.1"))), "程序版本太低，请升级到最新版本！");
  EXPECT_EQ(ErrorOf(Read(with(10, "1.0"))), "view code: unsupported format version");
  EXPECT_EQ(ErrorOf(Read(with(10, "one"))), "Malformed version: one");
  EXPECT_EQ(ErrorOf(Read(with(10, "v1.0.0"))), "view code: unsupported format version");  // same number, other text
  // Even the same version, enciphered afresh, changes bytes the seal covers.
  EXPECT_EQ(ErrorOf(Read(with(10, "1.0.0"))), Core::kDamagedFile);
  EXPECT_EQ(ErrorOf(Read(with(8, "QOVE"))), "未知文件类型");
  EXPECT_EQ(ErrorOf(Read(with(9, "Dalvero!"))), "未知程序文件");
  EXPECT_EQ(ErrorOf(Read(with(11, "maker"))), "未知程序所有邮箱");
  EXPECT_EQ(ErrorOf(Read(with(12, "owner"))), "未知程序所有邮箱");
  EXPECT_EQ(ErrorOf(Read(with(13, "site"))), "未知程序官网地址");
  EXPECT_EQ(ErrorOf(Read(with(14, "report"))), "未知问题报告地址");
  // An index outside the key table is what a wrong password makes of e.
  EXPECT_EQ(ErrorOf(Read(testsupport::WithPayload(file, Msg(3), Lib::EncryptData(x.b, "2").value()))), "密码错误");
}

TEST_F(ViewCodeFileTest, IterationCountsOutsideTheWritersRangeAreRefused) {
  const std::string file = Write("db", "view");
  auto app0 = Lib::PEM2PrivateKey(Lib::GetAppRsaKey(0).value()).value();
  // 9999 and 20000 lie just outside the writer's range, -1 is negative, and "1e4" is not a plain
  // integer.
  for (const char* d : {"9999", "20000", "-1", "1e4"}) {
    auto r = Read(testsupport::WithPayload(file, Msg(2), Lib::EncryptRSAData(app0, d).value()));
    ExpectNoData(r);
  }
}

TEST_F(ViewCodeFileTest, DecompressedImageIsBounded) {
  const std::string file = Write(std::string(1 << 20, 'a'), "view");
  // A limit one byte below the 1 MiB image is refused, and the exact size is accepted.
  auto refused = Read(file, "pw", {.maxDbImage = (1 << 20) - 1});
  ExpectNoData(refused);
  EXPECT_EQ(ErrorOf(refused), "database image larger than 1048575 bytes");
  EXPECT_EQ(Read(file, "pw", {.maxDbImage = 1 << 20})->DbData.size(), std::size_t{1} << 20);
}

// Every altered byte costs a whole password derivation, so each checked
// message is a case of its own: together they would outlast the per-test
// time limit on a busy machine. Records 1, 6 and 15 are not checked.
std::vector<std::size_t> CheckedMessages() {
  // The list is the type definition plus records 2 to 21 without 6 and 15: 19 parameters.
  std::vector<std::size_t> checked{kTypeDefinitionMsg};
  for (int record = 2; record <= 21; ++record)
    if (record != 6 && record != 15) checked.push_back(Msg(record));
  return checked;
}

class ViewCodeCheckedMessageTest : public ViewCodeFileTest, public testing::WithParamInterface<std::size_t> {};

// Flips the low bit of every byte of one message in turn. Each altered copy has to fail.
TEST_P(ViewCodeCheckedMessageTest, EveryChangedByteIsRefused) {
  const std::string file = Write("tiny db", "v", "i");
  const auto span = SplitMessages(file)[GetParam()];
  for (std::size_t i = span.offset; i < span.offset + span.size; ++i) {
    std::string altered = file;
    altered[i] ^= 0x01;
    auto r = Read(altered);
    EXPECT_NE(ErrorOf(r), "") << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCheckedRecord, ViewCodeCheckedMessageTest, testing::ValuesIn(CheckedMessages()));

// Flipping the top bit in records 1, 6 or 15 may still read. When it does, the image must come
// back unchanged, and the reader must never crash.
TEST_F(ViewCodeFileTest, ChangedUncheckedRecordsNeverCrashTheReader) {
  const std::string file = Write("tiny db", "v", "info text");
  const auto spans = SplitMessages(file);
  for (int record : {1, 6, 15}) {
    const auto& s = spans[Msg(record)];
    for (std::size_t i = s.offset; i < s.offset + s.size; ++i) {
      std::string altered = file;
      altered[i] ^= 0x80;
      auto r = Read(altered);
      if (r) {
        EXPECT_EQ(r->DbData, "tiny db");
      }
    }
  }
}

}  // namespace
