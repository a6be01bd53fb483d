// The fixed texts by which reading errors name what they expected, shared by
// every record reader so that all of them word their errors alike:
//   "invalid type: {found}, expected " + kXxx
//   "invalid length {n}, expected " + kXxxElements (n = elements present)
#pragma once

#include <string_view>

namespace halvern::record_names {

inline constexpr std::string_view kPolicy = "struct Policy";
inline constexpr std::string_view kPolicyElements = "struct Policy with 8 elements";
inline constexpr std::string_view kAuthorizationRequest = "struct AuthorizationRequest";
inline constexpr std::string_view kAuthorizationRequestElements = "struct AuthorizationRequest with 11 elements";
inline constexpr std::string_view kIntentDeclaration = "struct IntentDeclaration";
inline constexpr std::string_view kIntentDeclarationElements = "struct IntentDeclaration with 14 elements";
inline constexpr std::string_view kResourceMatcher = "struct ResourceMatcher";
inline constexpr std::string_view kResourceMatcherElements = "struct ResourceMatcher with 1 element";  // singular
inline constexpr std::string_view kRequestedScope = "struct RequestedScope";
inline constexpr std::string_view kRequestedScopeElements = "struct RequestedScope with 5 elements";
inline constexpr std::string_view kGrantedScope = "struct GrantedScope";
inline constexpr std::string_view kGrantedScopeElements = "struct GrantedScope with 8 elements";

// The name of a variant of IntentCategory or RiskLevel.
inline constexpr std::string_view kVariantIdentifier = "variant identifier";

// Expected texts of plain values inside records.
inline constexpr std::string_view kString = "a string";
inline constexpr std::string_view kSequence = "a sequence";
inline constexpr std::string_view kBoolean = "a boolean";
inline constexpr std::string_view kUnit = "unit";                    // the null of a unit variant
inline constexpr std::string_view kUnitVariant = "unit variant";     // found: a bare variant name
inline constexpr std::string_view kNewtypeVariant = "newtype variant";  // expected: a variant with a value
inline constexpr std::string_view kDateTime = "an RFC 3339 formatted date and time string";

}  // namespace halvern::record_names
