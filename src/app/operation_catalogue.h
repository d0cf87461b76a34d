// The one catalogue of bound operations: name, argument types and how the
// result becomes JSON (an operation that can fail names the shape of its
// answer, see operation_answers.h). The bridge host dispatches page calls
// through it and the page's `window.dalvero.App.<Operation>` wrappers are
// generated from Describe(). A call whose arguments do not match is refused
// before the operation runs. Beside the operations it holds the runtime entries, the
// window functions of `window.dalvero.runtime` (Quit, WindowFullscreen,
// WindowUnfullscreen, ClipboardSetText), which act on the transport's shell
// runtime.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/bridge_codec.h"
#include "app/operation_answers.h"
#include "lib/result.h"
#include "platform/shell_runtime.h"

namespace app {

class OperationCatalogue {
 public:
  // The catalogue of every operation the program exports.
  static const OperationCatalogue& Instance();

  // Decodes and type-checks `args`, waits until start-up has finished, runs
  // the operation and returns its result as JSON. An error means the call
  // was refused and nothing ran, or the operation threw (the error names it).
  Lib::Result<nlohmann::json> Call(App& app, const std::string& name, const nlohmann::json& args) const;

  // [{"name": "Greet", "args": ["text"]}, ...] for the page's wrappers.
  nlohmann::json Describe() const;

  bool Contains(const std::string& name) const { return operations_.count(name) != 0; }

  // Runs a runtime entry on `runtime`, refusing unknown names and arguments
  // that do not match as Call() does.
  Lib::Result<nlohmann::json> CallRuntime(App& app, Platform::ShellRuntime& runtime, const std::string& name,
                                          const nlohmann::json& args) const;

 private:
  struct Operation {
    std::vector<std::string> arg_types;
    bool variadic = false;
    std::function<Lib::Result<nlohmann::json>(App&, const nlohmann::json&)> invoke;
  };

  struct RuntimeEntry {
    std::vector<std::string> arg_types;
    std::function<Lib::Result<nlohmann::json>(App&, Platform::ShellRuntime&, const nlohmann::json&)> invoke;
  };

  OperationCatalogue();
  void AddRuntimeEntries();

  // An operation that cannot fail: its value is the answer.
  template <class R, class... A>
  void Add(const std::string& name, R (App::*method)(A...));
  // An operation that can fail: `shape` says how its answer tells the page.
  template <class T, class... A>
  void Add(const std::string& name, Lib::Result<T> (App::*method)(A...), AnswerShape shape);
  template <class R, class... A, class ToAnswer>
  void AddOperation(const std::string& name, R (App::*method)(A...), ToAnswer to_answer);

  std::map<std::string, Operation> operations_;
  std::map<std::string, RuntimeEntry> runtime_entries_;
};

namespace detail {

template <class T>
inline constexpr bool kIsResult = false;
template <class T>
inline constexpr bool kIsResult<Lib::Result<T>> = true;

template <class T>
Lib::Result<ArgOf<T>> DecodeArg(const std::string& op, const nlohmann::json& args, std::size_t index) {
  if constexpr (std::is_same_v<ArgOf<T>, AnyValues>) {
    return AnyValues(args.begin(), args.end());
  } else {
    using Codec = ArgCodec<ArgOf<T>>;
    auto value = Codec::Decode(args[index]);
    if (!value)
      return Lib::Fail(op + ": argument " + std::to_string(index + 1) + " must be " + Codec::kTypeName + ", got " +
                       args[index].type_name());
    return std::move(*value);
  }
}

}  // namespace detail

template <class R, class... A>
void OperationCatalogue::Add(const std::string& name, R (App::*method)(A...)) {
  static_assert(!detail::kIsResult<R>, "an operation that can fail names its answer shape");
  AddOperation(name, method, [](auto&& value) { return nlohmann::json(value); });
}

template <class T, class... A>
void OperationCatalogue::Add(const std::string& name, Lib::Result<T> (App::*method)(A...), AnswerShape shape) {
  AddOperation(name, method, [shape](const Lib::Result<T>& result) { return OperationAnswer(shape, result); });
}

template <class R, class... A, class ToAnswer>
void OperationCatalogue::AddOperation(const std::string& name, R (App::*method)(A...), ToAnswer to_answer) {
  Operation op;
  constexpr bool kVariadic = (std::is_same_v<ArgOf<A>, AnyValues> || ...);
  static_assert(!kVariadic || sizeof...(A) == 1, "any values take every argument");
  op.variadic = kVariadic;
  if constexpr (kVariadic) {
    op.arg_types = {"any values"};
  } else {
    op.arg_types = {ArgCodec<ArgOf<A>>::kTypeName...};
  }
  op.invoke = [name, method, to_answer](App& app, const nlohmann::json& args) -> Lib::Result<nlohmann::json> {
    return [&]<std::size_t... I>(std::index_sequence<I...>)->Lib::Result<nlohmann::json> {
      std::tuple<Lib::Result<ArgOf<A>>...> decoded{detail::DecodeArg<A>(name, args, I)...};
      std::optional<Lib::Error> refused;
      [[maybe_unused]] auto note = [&](const auto& r) {
        if (!r && !refused) refused = r.error();
      };
      (note(std::get<I>(decoded)), ...);
      if (refused) return std::unexpected(*refused);
      app.WaitUntilStarted();
      if constexpr (std::is_void_v<R>) {
        (app.*method)(std::move(*std::get<I>(decoded))...);
        return nlohmann::json();
      } else {
        return to_answer((app.*method)(std::move(*std::get<I>(decoded))...));
      }
    }
    (std::index_sequence_for<A...>{});
  };
  operations_.emplace(name, std::move(op));
}

}  // namespace app
