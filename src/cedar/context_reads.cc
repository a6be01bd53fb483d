// Tests: tests/cedar/context_reads_test.cc; the conformance runner also
// decides every schemaless request again on the context cut down to what
// the set reads.
#include "cedar/context_reads.h"

#include <algorithm>

#include "cedar/internal/ast.h"
#include "platform/short_text.h"

namespace halvern::cedar {
namespace {

using internal::Expr;
using internal::ExprKind;

bool is_context(const Expr& expr) { return expr.kind == ExprKind::Variable && expr.var == internal::Var::Context; }

// Collects the attributes read by name under expr; stops at a use of the
// whole record. The recursion is bounded by the parser's nesting limit,
// as every walk of a policy's tree is.
void collect(const Expr& expr, ContextReads& reads) {
  if (reads.whole_record) return;
  if (is_context(expr)) {
    reads.whole_record = true;  // reached other than through an attribute access
    return;
  }
  const bool names_attribute = expr.kind == ExprKind::GetAttribute || expr.kind == ExprKind::HasAttribute;
  if (names_attribute && is_context(expr.operands.front())) {
    reads.attributes.push_back(expr.name);
    return;
  }
  for (const Expr& operand : expr.operands) collect(operand, reads);
}

// Collects every attribute name read under expr of anything but the context
// record itself (whose reads context_reads follows).
void collect_names(const Expr& expr, std::vector<std::string>& names) {
  const bool names_attribute = expr.kind == ExprKind::GetAttribute || expr.kind == ExprKind::HasAttribute;
  if (names_attribute && !is_context(expr.operands.front())) names.push_back(expr.name);
  for (const Expr& operand : expr.operands) collect_names(operand, names);
}

void sort_unique(std::vector<std::string>& names) {
  std::ranges::sort(names);
  names.erase(std::ranges::unique(names).begin(), names.end());
}

}  // namespace

bool ContextReads::covers(std::string_view attribute) const {
  return whole_record || std::ranges::binary_search(attributes, attribute, std::less<>{});
}

ContextReadTable::ContextReadTable(const ContextReads& reads)
    : whole_record_(reads.whole_record),
      names_(reads.whole_record ? std::vector<std::string>() : reads.attributes) {
  if (whole_record_) return;
  order_keys_.reserve(reads.attributes.size());
  for (const std::string& attribute : reads.attributes) {
    shapes_.add(attribute);
    order_keys_.push_back(text_order_key(attribute));
  }
}

std::size_t ContextReadTable::add(std::string_view attribute) {
  if (const std::size_t known = position(attribute); known != kNotRead) return known;
  return placed(attribute, names_.add(std::string(attribute)));
}

std::size_t ContextReadTable::add_reusing(std::string_view attribute) {
  if (const std::size_t known = position(attribute); known != kNotRead) return known;
  return placed(attribute, names_.add_reusing(std::string(attribute)));
}

std::size_t ContextReadTable::placed(std::string_view attribute, std::size_t position) {
  shapes_.add(attribute);
  if (position == order_keys_.size()) {
    order_keys_.push_back(text_order_key(attribute));
  } else {
    order_keys_[position] = text_order_key(attribute);
  }
  return position;
}

void ContextReadTable::remove(std::string_view attribute) { names_.remove(attribute); }

ContextReads context_reads(const Policy& policy) {
  ContextReads reads;
  for (const internal::Condition& condition : policy.body().conditions) collect(condition.expr, reads);
  if (reads.whole_record) return ContextReads::everything();
  sort_unique(reads.attributes);
  return reads;
}

ContextReads attribute_reads(const Policy& policy) {
  ContextReads reads;
  for (const internal::Condition& condition : policy.body().conditions) collect_names(condition.expr, reads.attributes);
  sort_unique(reads.attributes);
  return reads;
}

}  // namespace halvern::cedar
