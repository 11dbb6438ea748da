#pragma once
// The FTP client of the update screens, its network calls run off the GUI thread: the window
// keeps painting and the clock keeps going while a server takes its time, and a call that
// lasts shows a wait window whose "Mégse" (or Esc) cancels the transfer.
#include "service/ftp_client.h"

#include <memory>

class QWidget;

namespace wz::service {

std::unique_ptr<FtpClient> runOffTheGuiThread(std::unique_ptr<FtpClient> client, QWidget* parent);

} // namespace wz::service
