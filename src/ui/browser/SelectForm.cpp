/*
 * Builds a modal picker around an ArchiveTreeWidget that is cut at the requested level and
 * filtered by the request's kind and program masks. The OK button is enabled only while the
 * selected node has exactly the requested level, and activating such a node accepts the dialog at
 * once. The constructor rebuilds the tree, expands the ancestors of the preselected node from the
 * top down, then asks the tree to select that node later. SelectNode runs the dialog modally and
 * returns Chosen() on accept, or null.
 */
#include "ui/browser/SelectForm.hpp"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

using archive::TDBLevel;

namespace {}  // namespace

TSelectForm::TSelectForm(TDBLevel& root, IconStore& icons, const SelectRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(Text(text::kSelectNodeCaption));
    auto* layout = new QVBoxLayout(this);

    ArchiveTreeOptions options;
    options.maxLevel = request.levelNumber;
    options.kindFilter = request.kindFilter;
    options.programMask = request.programMask;
    options.expansionInNodes = false;
    const bool newestFirst = request.newestFirst;
    // The flag is captured by value, so the callable does not refer back to the caller's request
    // object.
    options.newestFirst = [newestFirst] { return newestFirst; };
    TDBLevel& start = request.start != nullptr ? *request.start : root;
    tree_ = new ArchiveTreeWidget(start, icons, std::move(options), this);
    tree_->setObjectName(QStringLiteral("OutlineSelect"));
    layout->addWidget(tree_, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(tree_, &ArchiveTreeWidget::SelectedNodeChanged, this,
            [this](TDBLevel* node) { OnSelection(node); });
    connect(tree_, &QTreeWidget::itemActivated, this, [this] {
        if (Chosen() != nullptr) {
            accept();
        }
    });

    // Open the way down to the current node so that it can be selected.
    if (request.current != nullptr) {
        std::vector<TDBLevel*> chain;
        // Collects the ancestors from the current node's parent upward, stopping before start; if
        // start is not an ancestor, the walk runs up to the archive root. For example, current
        // under machine M under plant P under start gives the chain {M, P}.
        for (TDBLevel* at = request.current->Parent(); at != nullptr && at != &start; at = at->Parent()) {
            chain.push_back(at);
        }
        tree_->Rebuild();
        // The chain is walked in reverse so each parent is expanded before its child.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            tree_->ExpandNode(**it);
        }
        tree_->SelectNodeLater(request.current);
    } else {
        tree_->Rebuild();
    }
    // Sets the OK button's first enabled state from whatever the tree has selected now.
    OnSelection(tree_->SelectedNode());
    resize(460, 560);
}

TDBLevel* TSelectForm::Chosen() const {
    TDBLevel* node = tree_->SelectedNode();
    return node != nullptr && node->GetLevelNumber() == request_.levelNumber ? node : nullptr;
}

void TSelectForm::OnSelection(TDBLevel*) {
    ok_->setEnabled(Chosen() != nullptr);
}

TDBLevel* TSelectForm::SelectNode(TDBLevel& root, IconStore& icons, const SelectRequest& request,
                                  QWidget* parent) {
    TSelectForm form(root, icons, request, parent);
    if (form.exec() != QDialog::Accepted) {
        return nullptr;
    }
    return form.Chosen();
}

}  // namespace velmar::ui
