// Extension functions: the four constructors and the methods of decimal,
// ipaddr, datetime and duration. Argument kinds are checked here; the
// arithmetic and parsing live in cedar/extensions/.
#include "cedar/internal/extension_calls.h"

#include <cstdint>
#include <functional>

#include "cedar/extension_value.h"
#include "cedar/internal/extension_functions.h"

namespace halvern::cedar::internal {

namespace {

// Gives null both for a value that is no extension and for one that holds another extension type,
// so callers need a single test. The pointer refers to what the value holds and must not outlive
// it.
template <typename T>
const T* extension_as(const Value& value) {
  // as_extension() is reached only once the value is known to hold an extension.
  if (!value.is_extension()) return nullptr;
  return std::get_if<T>(&value.as_extension().value);
}

// Hands back a copy of the typed value, or a type error built from type_name and the value found.
// The name only labels the error; the check itself is on T, so the two must be kept in agreement
// by the caller.
template <typename T>
EvalResult<T> require(const Value& value, std::string_view type_name) {
  if (const T* typed = extension_as<T>(value)) return *typed;
  return type_error(type_name, value);
}

template <typename T>
Value extension_value(T value) {
  return Value::of_extension(ExtensionValue{std::move(value)});
}

// Returning std::unexpected rather than an EvalResult lets the failure convert to a result of
// whatever type the caller returns. The name comes from the function table: a failed offset reads
// "error while evaluating `offset` extension function: " and then the message.
std::unexpected<EvalError> extension_failure(ExtensionFunction function, const std::string& message) {
  return eval_error("error while evaluating `" + std::string(extension_function_info(function).name) +
                    "` extension function: " + message);
}

// The extension value an operation made, or its failure as the function's error.
template <typename T>
EvalResult<Value> made_by(ExtensionFunction function, std::expected<T, std::string> made) {
  if (!made) return extension_failure(function, made.error());
  return extension_value(std::move(*made));
}

// T::parse must return an expected with a string error, as made_by takes it. A non-string argument
// is a type error and never reaches the parser, while text that the parser refuses becomes an
// error naming the function.
template <typename T>
EvalResult<Value> construct(ExtensionFunction function, const Value& argument) {
  if (!argument.is_string()) return type_error("string", argument);
  return made_by(function, T::parse(argument.as_string()));
}

// A decimal comparison: the receiver and the argument must both be decimals.
template <typename Compare>
EvalResult<Value> compare_decimals(std::span<const Value> args, Compare compare) {
  // The receiver is checked before the argument, so when both have the wrong type the error
  // reports the receiver.
  auto left = require<Decimal>(args[0], "decimal");
  if (!left) return std::unexpected(left.error());
  auto right = require<Decimal>(args[1], "decimal");
  if (!right) return std::unexpected(right.error());
  return Value::of_bool(compare(*left, *right));
}

// A question about one ipaddr.
EvalResult<Value> ip_test(const Value& receiver, bool (IpAddr::*test)() const noexcept) {
  auto ip = require<IpAddr>(receiver, "ipaddr");
  if (!ip) return std::unexpected(ip.error());
  // The inner parentheses are required: a call binds tighter than .*, so without them the member
  // pointer itself would be called.
  return Value::of_bool(((*ip).*test)());
}

EvalResult<Value> ip_in_range(std::span<const Value> args) {
  auto ip = require<IpAddr>(args[0], "ipaddr");
  if (!ip) return std::unexpected(ip.error());
  auto range = require<IpAddr>(args[1], "ipaddr");
  if (!range) return std::unexpected(range.error());
  return Value::of_bool(ip->is_in_range(*range));
}

// datetime.offset(duration) and datetime.durationSince(datetime).
template <typename Argument, typename Operation>
EvalResult<Value> datetime_with(ExtensionFunction function, std::span<const Value> args,
                                std::string_view argument_type, Operation operation) {
  // Argument is given explicitly by the caller, while Operation is deduced. The operation runs
  // only when both operands have the right type, and its result type may differ from both of them.
  auto datetime = require<Datetime>(args[0], "datetime");
  if (!datetime) return std::unexpected(datetime.error());
  auto argument = require<Argument>(args[1], argument_type);
  if (!argument) return std::unexpected(argument.error());
  return made_by(function, operation(*datetime, *argument));
}

// to_date() can fail, so its result goes through made_by, which names toDate in the error.
EvalResult<Value> datetime_to_date(std::span<const Value> args) {
  auto datetime = require<Datetime>(args[0], "datetime");
  if (!datetime) return std::unexpected(datetime.error());
  return made_by(ExtensionFunction::ToDate, datetime->to_date());
}

// Unlike to_date(), to_time() yields a plain value with no failure to report, so it is wrapped
// directly.
EvalResult<Value> datetime_to_time(std::span<const Value> args) {
  auto datetime = require<Datetime>(args[0], "datetime");
  if (!datetime) return std::unexpected(datetime.error());
  return extension_value(datetime->to_time());
}

// A duration converted to a whole number of some unit.
EvalResult<Value> duration_in(const Value& receiver, std::int64_t (Duration::*unit)() const noexcept) {
  // The unit is chosen by the member function passed in, and the count comes back as a long, not
  // as an extension value.
  auto duration = require<Duration>(receiver, "duration");
  if (!duration) return std::unexpected(duration.error());
  return Value::of_long(((*duration).*unit)());
}

}  // namespace

EvalResult<Value> call_extension(ExtensionFunction function, std::span<const Value> args) {
  const ExtensionFunctionInfo& info = extension_function_info(function);
  // The receiver travels as args[0], so a method takes one more than its table entry says:
  // isInRange lists 1 and expects 2, toDate lists 0 and expects 1, and the constructor ip expects
  // 1.
  std::size_t expected = info.arguments + (info.is_method ? 1 : 0);
  // This check must stay ahead of the switch: the helpers index args[0] and args[1] without
  // testing the size.
  if (args.size() != expected) {
    return eval_error("wrong number of arguments in call to `" + std::string(info.name) + "`: expected " +
                      std::to_string(expected) + ", got " + std::to_string(args.size()));
  }
  switch (function) {
    case ExtensionFunction::Decimal: return construct<Decimal>(function, args[0]);
    case ExtensionFunction::Ip: return construct<IpAddr>(function, args[0]);
    case ExtensionFunction::Datetime: return construct<Datetime>(function, args[0]);
    case ExtensionFunction::Duration: return construct<Duration>(function, args[0]);
    // The transparent comparators apply Decimal's own operators to receiver and argument in that
    // order, so a.lessThan(b) is a < b.
    case ExtensionFunction::LessThan: return compare_decimals(args, std::less<>());
    case ExtensionFunction::LessThanOrEqual: return compare_decimals(args, std::less_equal<>());
    case ExtensionFunction::GreaterThan: return compare_decimals(args, std::greater<>());
    case ExtensionFunction::GreaterThanOrEqual: return compare_decimals(args, std::greater_equal<>());
    case ExtensionFunction::IsIpv4: return ip_test(args[0], &IpAddr::is_ipv4);
    case ExtensionFunction::IsIpv6: return ip_test(args[0], &IpAddr::is_ipv6);
    case ExtensionFunction::IsLoopback: return ip_test(args[0], &IpAddr::is_loopback);
    case ExtensionFunction::IsMulticast: return ip_test(args[0], &IpAddr::is_multicast);
    case ExtensionFunction::IsInRange: return ip_in_range(args);
    case ExtensionFunction::Offset:
      return datetime_with<Duration>(function, args, "duration",
                                     [](const Datetime& at, const Duration& by) { return at.offset(by); });
    // The receiver is the datetime measured to and the argument the one measured from; swapping
    // them would change the meaning of the result.
    case ExtensionFunction::DurationSince:
      return datetime_with<Datetime>(function, args, "datetime", [](const Datetime& at, const Datetime& earlier) {
        return at.duration_since(earlier);
      });
    case ExtensionFunction::ToDate: return datetime_to_date(args);
    case ExtensionFunction::ToTime: return datetime_to_time(args);
    case ExtensionFunction::ToMilliseconds: return duration_in(args[0], &Duration::to_milliseconds);
    case ExtensionFunction::ToSeconds: return duration_in(args[0], &Duration::to_seconds);
    case ExtensionFunction::ToMinutes: return duration_in(args[0], &Duration::to_minutes);
    case ExtensionFunction::ToHours: return duration_in(args[0], &Duration::to_hours);
    case ExtensionFunction::ToDays: return duration_in(args[0], &Duration::to_days);
  }
  // Each case above returns, so control gets here only for a function that matched none of them.
  return eval_error("unknown extension function");
}

}  // namespace halvern::cedar::internal
