#pragma once
// The progress of the update jobs as the user sees it: a half-second box for each step, and the
// version found in an information box that closes after two seconds.
#include "service/update_jobs.h"

#include <memory>

class QWidget;

namespace wz::service {

std::unique_ptr<UpdateFeedback> makeBoxFeedback(QWidget* parent);

} // namespace wz::service
