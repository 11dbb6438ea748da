#pragma once
// The correction type picker: the types of `korrtip` that fit the current prescription and
// line, with the two lines of explanation of the highlighted one.
#include "core/ui/screen.h"
#include <string>
#include <string_view>

class QLabel;
class QTableWidget;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::prescriptions {

// `current` is the current prescription's `javitas` followed by its current line's `tip`
// ("JD": the labour line of a repair); it narrows the list. The chosen code, "" when left.
std::string runKorrkod(QWidget* parent, store::Table& korrtip, std::string_view current);

class CorrectionTypeDialog : public ui::Screen {
    Q_OBJECT
public:
    CorrectionTypeDialog(store::Table& korrtip, std::string_view current,
                         QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }
    QLabel* explanation() const { return explanation_; }
    std::string chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();
    void explain();

    QTableWidget* list_ = nullptr;
    QLabel* explanation_ = nullptr;
    std::vector<std::string> codes_, explanations_;
    std::string chosen_;
};

} // namespace wz::prescriptions
