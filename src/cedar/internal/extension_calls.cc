// Extension functions: the four constructors and the methods of decimal,
// ipaddr, datetime and duration. Argument kinds are checked here; the
// arithmetic and parsing live in cedar/extensions/.
#include "cedar/internal/extension_calls.h"

#include "cedar/extension_value.h"
#include "cedar/internal/extension_functions.h"

namespace halvern::cedar::internal {

namespace {

template <typename T>
const T* extension_as(const Value& value) {
  if (!value.is_extension()) return nullptr;
  return std::get_if<T>(&value.as_extension().value);
}

template <typename T>
EvalResult<T> require(const Value& value, std::string_view type_name) {
  if (const T* typed = extension_as<T>(value)) return *typed;
  return type_error(type_name, value);
}

template <typename T>
Value extension_value(T value) {
  return Value::of_extension(ExtensionValue{std::move(value)});
}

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

template <typename T>
EvalResult<Value> construct(ExtensionFunction function, const Value& argument) {
  if (!argument.is_string()) return type_error("string", argument);
  return made_by(function, T::parse(argument.as_string()));
}

EvalResult<Value> compare_decimals(ExtensionFunction function, const Value& a, const Value& b) {
  auto left = require<Decimal>(a, "decimal");
  if (!left) return std::unexpected(left.error());
  auto right = require<Decimal>(b, "decimal");
  if (!right) return std::unexpected(right.error());
  switch (function) {
    case ExtensionFunction::LessThan: return Value::of_bool(*left < *right);
    case ExtensionFunction::LessThanOrEqual: return Value::of_bool(*left <= *right);
    case ExtensionFunction::GreaterThan: return Value::of_bool(*left > *right);
    default: return Value::of_bool(*left >= *right);
  }
}

EvalResult<Value> ip_method(ExtensionFunction function, std::span<const Value> args) {
  auto ip = require<IpAddr>(args[0], "ipaddr");
  if (!ip) return std::unexpected(ip.error());
  switch (function) {
    case ExtensionFunction::IsIpv4: return Value::of_bool(ip->is_ipv4());
    case ExtensionFunction::IsIpv6: return Value::of_bool(ip->is_ipv6());
    case ExtensionFunction::IsLoopback: return Value::of_bool(ip->is_loopback());
    case ExtensionFunction::IsMulticast: return Value::of_bool(ip->is_multicast());
    default: {
      auto range = require<IpAddr>(args[1], "ipaddr");
      if (!range) return std::unexpected(range.error());
      return Value::of_bool(ip->is_in_range(*range));
    }
  }
}

EvalResult<Value> datetime_method(ExtensionFunction function, std::span<const Value> args) {
  auto datetime = require<Datetime>(args[0], "datetime");
  if (!datetime) return std::unexpected(datetime.error());
  switch (function) {
    case ExtensionFunction::Offset: {
      auto by = require<Duration>(args[1], "duration");
      if (!by) return std::unexpected(by.error());
      return made_by(function, datetime->offset(*by));
    }
    case ExtensionFunction::DurationSince: {
      auto earlier = require<Datetime>(args[1], "datetime");
      if (!earlier) return std::unexpected(earlier.error());
      return made_by(function, datetime->duration_since(*earlier));
    }
    case ExtensionFunction::ToDate: return made_by(function, datetime->to_date());
    default: return extension_value(datetime->to_time());
  }
}

EvalResult<Value> duration_method(ExtensionFunction function, const Value& receiver) {
  auto duration = require<Duration>(receiver, "duration");
  if (!duration) return std::unexpected(duration.error());
  switch (function) {
    case ExtensionFunction::ToMilliseconds: return Value::of_long(duration->to_milliseconds());
    case ExtensionFunction::ToSeconds: return Value::of_long(duration->to_seconds());
    case ExtensionFunction::ToMinutes: return Value::of_long(duration->to_minutes());
    case ExtensionFunction::ToHours: return Value::of_long(duration->to_hours());
    default: return Value::of_long(duration->to_days());
  }
}

}  // namespace

EvalResult<Value> call_extension(ExtensionFunction function, std::span<const Value> args) {
  const ExtensionFunctionInfo& info = extension_function_info(function);
  std::size_t expected = info.arguments + (info.is_method ? 1 : 0);
  if (args.size() != expected) {
    return eval_error("wrong number of arguments in call to `" + std::string(info.name) + "`: expected " +
                      std::to_string(expected) + ", got " + std::to_string(args.size()));
  }
  switch (function) {
    case ExtensionFunction::Decimal: return construct<Decimal>(function, args[0]);
    case ExtensionFunction::Ip: return construct<IpAddr>(function, args[0]);
    case ExtensionFunction::Datetime: return construct<Datetime>(function, args[0]);
    case ExtensionFunction::Duration: return construct<Duration>(function, args[0]);
    case ExtensionFunction::LessThan:
    case ExtensionFunction::LessThanOrEqual:
    case ExtensionFunction::GreaterThan:
    case ExtensionFunction::GreaterThanOrEqual: return compare_decimals(function, args[0], args[1]);
    case ExtensionFunction::IsIpv4:
    case ExtensionFunction::IsIpv6:
    case ExtensionFunction::IsLoopback:
    case ExtensionFunction::IsMulticast:
    case ExtensionFunction::IsInRange: return ip_method(function, args);
    case ExtensionFunction::Offset:
    case ExtensionFunction::DurationSince:
    case ExtensionFunction::ToDate:
    case ExtensionFunction::ToTime: return datetime_method(function, args);
    case ExtensionFunction::ToMilliseconds:
    case ExtensionFunction::ToSeconds:
    case ExtensionFunction::ToMinutes:
    case ExtensionFunction::ToHours:
    case ExtensionFunction::ToDays: return duration_method(function, args[0]);
  }
  return eval_error("unknown extension function");
}

}  // namespace halvern::cedar::internal
