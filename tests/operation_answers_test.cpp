// Every answer shape the page reads, for a success and for a failure.
#include "app/operation_answers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/import_view_code_result.h"
#include "case_names.h"
#include "editor/catalogue_records.h"

namespace {

using app::AnswerShape;
using nlohmann::json;

// One parameter of the suite: a label for the test name, the JSON that OperationAnswer built, and
// the JSON the page expects.
struct AnswerCase {
  std::string label;
  json answer;
  json want;
};

// Lets gtest print the label, rather than the bytes of the two JSON values, when a case fails.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

// The one failure that every failing case uses, so each expected failure text contains busy.
const Lib::Error kBusy{"busy", Lib::ErrorKind::NotReady};

// Takes a Lib::Result<T>, so each case passes its own result type and OperationAnswer builds the
// shape for that type.
template <class T>
json Answer(AnswerShape shape, const Lib::Result<T>& result) {
  return app::OperationAnswer(shape, result);
}

class OperationAnswers : public testing::TestWithParam<AnswerCase> {};

// The answers are built once, when the suite's values are made, so the test itself only compares.
TEST_P(OperationAnswers, GiveThePageItsShape) { EXPECT_EQ(GetParam().answer, GetParam().want); }

using Names = std::map<std::string, std::string>;
using Rows = std::vector<std::vector<json>>;

// Each shape is shown for a value and for a failure. ErrorText, PrefixedErrorRecord and ErrorList
// put "Error:" before the failure text, ShoutedText puts "ERROR " before it, and BareText gives it
// alone. Record shapes add an Error or error field that is empty on success. A failed struct keeps
// its members, empty, while a failed map keeps only Error, and the lowercase record gives null
// data on failure. test_names::ByLabel names each case after its label.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OperationAnswers,
    testing::Values(
        AnswerCase{"error text, value", Answer(AnswerShape::ErrorText, Lib::Result<std::string>("saved")), "saved"},
        AnswerCase{"error text, status", Answer(AnswerShape::ErrorText, Lib::Status()), ""},
        AnswerCase{"error text, failure",
                   Answer(AnswerShape::ErrorText, Lib::Result<std::string>(std::unexpected(kBusy))), "Error:busy"},
        AnswerCase{"bare text, status", Answer(AnswerShape::BareText, Lib::Status()), ""},
        AnswerCase{"bare text, failure", Answer(AnswerShape::BareText, Lib::Status(std::unexpected(kBusy))), "busy"},
        AnswerCase{"shouted text, value", Answer(AnswerShape::ShoutedText, Lib::Result<std::string>("aGk=")), "aGk="},
        AnswerCase{"shouted text, failure",
                   Answer(AnswerShape::ShoutedText, Lib::Result<std::string>(std::unexpected(kBusy))), "ERROR busy"},
        AnswerCase{"record, map",
                   Answer(AnswerShape::ErrorRecord, Lib::Result<Names>(Names{{"k", "v"}})),
                   {{"k", "v"}, {"Error", ""}}},
        AnswerCase{"record, map failure",
                   Answer(AnswerShape::ErrorRecord, Lib::Result<Names>(std::unexpected(kBusy))),
                   {{"Error", "busy"}}},
        AnswerCase{"record, struct",
                   Answer(AnswerShape::ErrorRecord,
                          Lib::Result<app::ImportViewCodeResult>(app::ImportViewCodeResult{"view", "info"})),
                   {{"ObjData", "view"}, {"DocInfo", "info"}, {"Error", ""}}},
        AnswerCase{"record, struct failure keeps its empty members",
                   Answer(AnswerShape::ErrorRecord, Lib::Result<app::ImportViewCodeResult>(std::unexpected(kBusy))),
                   {{"ObjData", ""}, {"DocInfo", ""}, {"Error", "busy"}}},
        AnswerCase{"prefixed record, object",
                   Answer(AnswerShape::PrefixedErrorRecord, Lib::Result<json>(json{{"PushLogSize", 20}})),
                   {{"PushLogSize", 20}, {"Error", ""}}},
        AnswerCase{"prefixed record, failure",
                   Answer(AnswerShape::PrefixedErrorRecord, Lib::Result<json>(std::unexpected(kBusy))),
                   {{"Error", "Error:busy"}}},
        AnswerCase{
            "lowercase record, rows",
            Answer(AnswerShape::LowercaseErrorRecord,
                   Lib::Result<Editor::QueryBySheetAndFieldResult>(Editor::QueryBySheetAndFieldResult{Rows{{1, "a"}}})),
            {{"data", {{1, "a"}}}, {"error", ""}}},
        AnswerCase{"lowercase record, failure",
                   Answer(AnswerShape::LowercaseErrorRecord,
                          Lib::Result<Editor::QueryBySheetAndFieldResult>(std::unexpected(kBusy))),
                   {{"data", nullptr}, {"error", "busy"}}},
        AnswerCase{"list, value",
                   Answer(AnswerShape::ErrorList,
                          Lib::Result<std::vector<std::string>>(std::vector<std::string>{"127.0.0.1", "10.0.0.2"})),
                   json::array({"127.0.0.1", "10.0.0.2"})},
        AnswerCase{"list, failure",
                   Answer(AnswerShape::ErrorList, Lib::Result<std::vector<std::string>>(std::unexpected(kBusy))),
                   json::array({"Error:busy"})}),
    test_names::ByLabel<AnswerCase>);

}  // namespace
