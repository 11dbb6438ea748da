#pragma once
// The line computation, the prescription totals, the legal-title eligibility of an item and
// the value limit of a repair. Messages go through the edit's message interface.
#include "prescriptions/prescription_edit.h"

#include <optional>
#include <string_view>

namespace wz::prescriptions {

// Computes the current line of `forgtet` in place: price, reference price, support, additional
// support, value, fund support and patient share. For a repair material line the caller has
// already written the repair price into `far` and `tbar` and the support code into `tbsz`.
void tbszamol(PrescriptionEdit& edit);

// Recomputes the totals `sertek`, `stbtam`, `sterit` and the 98 % co-payment, harmonises the two
// lines of a repair, fills the prescribed quantities and leaves the line pointer on the first
// line.
void summaft(PrescriptionEdit& edit);

// Every line computed again, then the totals: after the legal title or another header value
// that prices the lines has changed.
void recomputeAll(PrescriptionEdit& edit);

// The most the fund may pay on a repair's material line, as the entry form shows it: quantity
// times picked support times 60 %.
Decimal maxClaimableSupport(PrescriptionEdit& edit);

// Whether the item (default: the current line's) may be dispensed under the header's legal
// title; the reason is shown when it may not.
bool jogvizs(PrescriptionEdit& edit, std::optional<std::string_view> cikk = std::nullopt);

// Whether a repair's total value stays within 130 % of the product's reference price.
bool artam_vizs(PrescriptionEdit& edit);

} // namespace wz::prescriptions
