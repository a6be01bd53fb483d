// Records nested in several lineage payloads.
//
// All payload records are plain values that own their members. Rendering
// (payload.h) writes members in declaration order; the comment on each member
// gives its presence rule in the JSON text: an absent optional is left out,
// never written as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvern::lineage {

// An acting or spawned party.
struct LineagePrincipal {
  std::string principal_type{};
  std::string id{};
  std::optional<std::string> idp{};
  std::optional<std::string> role{};
  std::optional<std::string> slug{};
  std::optional<std::string> name{};

  friend bool operator==(const LineagePrincipal&, const LineagePrincipal&) = default;
};

// A tool or API target.
struct LineageResource {
  std::string resource_type{};
  std::string identifier{};
  std::optional<std::string> server_id{};
  std::optional<std::string> endpoint{};

  friend bool operator==(const LineageResource&, const LineageResource&) = default;
};

// Where an execution's intent came from.
enum class IntentProvenance : std::uint8_t {
  Declared = 0,        // "declared"
  PluginDerived = 1,   // "plugin_derived"
  ProxyInferred = 2,   // "proxy_inferred"
  Absent = 3,          // "absent"
};

[[nodiscard]] std::string_view wire_text(IntentProvenance value);

}  // namespace halvern::lineage
