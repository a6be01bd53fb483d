// serialize_lineage_payload: picks the record by the payload's alternative and
// writes it in one pass into the caller's buffer (internal/payload_writer.h).
// Also the records nested in several payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include <array>
#include <utility>

#include "lineage/internal/payload_writer.h"
#include "lineage/payload.h"
#include "platform/result_macros.h"

namespace halvern::lineage {
namespace internal {

using namespace json::literals;

void render(PayloadWriter& w, const LineagePrincipal& r) {
  w.text("principal_type"_name, r.principal_type)
      .text("id"_name, r.id)
      .text("idp"_name, r.idp)
      .text("role"_name, r.role)
      .text("slug"_name, r.slug)
      .text("name"_name, r.name);
}

void render(PayloadWriter& w, const LineageResource& r) {
  w.text("resource_type"_name, r.resource_type)
      .text("identifier"_name, r.identifier)
      .text("server_id"_name, r.server_id)
      .text("endpoint"_name, r.endpoint);
}

}  // namespace internal

std::string_view wire_text(IntentProvenance value) {
  switch (value) {
    case IntentProvenance::Declared: return "declared";
    case IntentProvenance::PluginDerived: return "plugin_derived";
    case IntentProvenance::ProxyInferred: return "proxy_inferred";
    case IntentProvenance::Absent: return "absent";
  }
  return {};
}

LineagePayload default_payload(LineageEventType type) {
  // One factory per alternative, indexed by the event type.
  static constexpr auto kFactories = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<LineagePayload (*)(), sizeof...(I)>{
        +[] { return LineagePayload(std::in_place_index<I>); }...};
  }(std::make_index_sequence<kLineageEventTypeCount>{});
  const auto index = static_cast<std::size_t>(type);
  return index < kFactories.size() ? kFactories[index]() : LineagePayload{};
}

std::expected<void, RenderError> serialize_lineage_payload(const LineagePayload& payload, std::string& out) {
  const std::size_t start = out.size();
  std::optional<RenderError> error;
  json::ObjectWriter object(out);
  internal::PayloadWriter writer(object, error);
  std::visit([&writer](const auto& record) { internal::render(writer, record); }, payload);
  object.close();
  if (error) {
    out.resize(start);  // never leave half an object behind
    return std::unexpected(std::move(*error));
  }
  return {};
}

std::expected<std::string, RenderError> render_lineage_payload(const LineagePayload& payload) {
  std::string text;
  text.reserve(128);
  HALVERN_RETURN_IF_ERROR(serialize_lineage_payload(payload, text));
  return text;
}

}  // namespace halvern::lineage
