/*
 * Wraps an FTP client so that its waiting calls run on a worker thread while the caller still sees
 * an ordinary blocking call. Those calls pass through one template, which starts the thread, keeps
 * an event loop turning, shows a wait window if the call drags on, and hands back the value or the
 * exception. The window's button only asks the inner client to cancel; the window closes once the
 * call has returned. The remaining operations go straight to the inner client in the caller's
 * thread.
 */
#include "service/screens/background_ftp_client.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// Shown once a call has taken longer than a moment; it closes itself when the call ends, and
// only then, so nothing of the screen runs while the call is under way.
class WaitWindow : public QDialog {
public:
    WaitWindow(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent), cancel_(std::move(cancel)) {
        setObjectName(QStringLiteral("ftpvar"));
        setWindowTitle(QString::fromUtf8("FTP"));
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(QString::fromUtf8("Várakozás az FTP kiszolgálóra..."), this);
        layout->addWidget(text_);
        auto* cancelButton = new QPushButton(QString::fromUtf8("Mégse"), this);
        cancelButton->setObjectName(QStringLiteral("megse"));
        layout->addWidget(cancelButton);
        connect(cancelButton, &QPushButton::clicked, this, [this] { cancelCall(); });
    }
    void cancelCall() {
        text_->setText(QString::fromUtf8("Megszakítás..."));
        cancel_();
    }
    void finish() {
        finished_ = true;
        QDialog::done(QDialog::Accepted);
    }

protected:
    // Esc and the window's close arrive here through QDialog::reject. Until finish() has set
    // finished_ they count as a cancel request and the window stays open, because the worker still
    // uses variables of the waiting run().
    void done(int r) override {
        if (finished_) {
            QDialog::done(r);
            return;
        }
        cancelCall(); // Esc or the window's close: the call ends first
    }

private:
    std::function<void()> cancel_;
    QLabel* text_ = nullptr;
    bool finished_ = false;
};

// Owns the inner client; the parent is borrowed and may be null. cancel() reaches the inner client
// from the GUI thread while a worker is inside another of its calls, so the inner client has to
// allow that.
class BackgroundFtpClient : public FtpClient {
public:
    BackgroundFtpClient(std::unique_ptr<FtpClient> inner, QWidget* parent)
        : inner_(std::move(inner)), parent_(parent) {}

    int open(std::string_view server, std::string_view user, std::string_view password) override {
        // The worker reads strings owned by this frame, not the caller's views; the frame outlives
        // the thread because run() joins it.
        const std::string s(server), u(user), p(password);
        return run<int>([&] { return inner_->open(s, u, p); });
    }
    bool setDirectory(int handle, std::string_view directory) override {
        const std::string d(directory);
        return run<bool>([&] { return inner_->setDirectory(handle, d); });
    }
    std::string findFirst(int handle, std::string_view pattern) override {
        const std::string p(pattern);
        return run<std::string>([&] { return inner_->findFirst(handle, p); });
    }
    std::string findNext(int handle) override { return inner_->findNext(handle); }
    void get(int handle, std::string_view remote, const fs::path& local) override {
        const std::string r(remote);
        run<bool>([&] {
            inner_->get(handle, r, local);
            return true;
        });
    }
    bool put(int handle, const fs::path& local, std::string_view remote) override {
        const std::string r(remote);
        return run<bool>([&] { return inner_->put(handle, local, r); });
    }
    void close(int handle) override { inner_->close(handle); }
    FtpFailure lastFailure() const override { return inner_->lastFailure(); }
    void cancel() override { inner_->cancel(); }

private:
    // Must be called on the GUI thread, since it may create a window. A call of 200 ms shows none;
    // one of 3 s shows it from about 700 ms until the call ends.
    template <class R> R run(const std::function<R()>& call) {
        std::optional<R> result;
        std::exception_ptr failure;
        QObject relay;
        QEventLoop moment;
        WaitWindow* window = nullptr;
        bool done = false;
        std::thread worker([&] {
            try {
                result = call();
            } catch (...) {
                failure = std::current_exception();
            }
            // The relay lives in the calling thread, so the queued lambda runs there: done and
            // window are touched by that thread alone and need no lock.
            QMetaObject::invokeMethod(
                &relay,
                [&] {
                    done = true;
                    moment.quit();
                    if (window) window->finish();
                },
                Qt::QueuedConnection);
        });
        // A quick call shows nothing; the screen takes no input meanwhile.
        QTimer::singleShot(700, &relay, [&] { moment.quit(); });
        moment.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) {
            // A QPointer turns null if the widget is deleted while the window's own event loop
            // runs.
            const QPointer<QWidget> before = QApplication::focusWidget();
            WaitWindow wait(parent_, [this] { inner_->cancel(); });
            window = &wait;
            wait.exec();
            window = nullptr;
            // The screen takes the keys again where its user left them.
            if (parent_) parent_->window()->activateWindow();
            if (before) before->setFocus(Qt::OtherFocusReason);
        }
        // Joining before result and failure are read makes the worker's writes visible here;
        // destroying a thread that is still joinable would terminate the program.
        worker.join();
        // The relay's queued call may still be pending when the window was never shown.
        QCoreApplication::removePostedEvents(&relay);
        if (failure) std::rethrow_exception(failure);
        return *result;
    }

    std::unique_ptr<FtpClient> inner_;
    QWidget* parent_;
};

} // namespace

std::unique_ptr<FtpClient> runOffTheGuiThread(std::unique_ptr<FtpClient> client, QWidget* parent) {
    return std::make_unique<BackgroundFtpClient>(std::move(client), parent);
}

} // namespace wz::service
