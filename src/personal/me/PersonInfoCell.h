#pragma once
#include "platform/table/TableViewCell.h"

#include <QList>
#include <functional>

class EntryButton;

// The me tab's grid of entries into the personal centre, two rows of three.
// A button's tag picks the callback: 0 consumption records, 1 favourites,
// 2 appraisals, 3 about, 4 feedback, 5 customer service. The profile and
// browsing callbacks are held for the tab but no button of the grid runs
// them: the profile opens from the header's avatar.
class PersonInfoCell : public TableViewCell {
    Q_OBJECT
public:
    using Block = std::function<void()>;
    static constexpr int kHeight = 152;

    explicit PersonInfoCell(QWidget* parent = nullptr);

    void setPersonSelectBlock(Block block) { m_personSelectBlock = std::move(block); }
    Block personSelectBlock() const { return m_personSelectBlock; }
    void setBrowseSelectBlock(Block block) { m_browseSelectBlock = std::move(block); }
    Block browseSelectBlock() const { return m_browseSelectBlock; }
    void setConsumeSelectBlock(Block block) { m_consumeSelectBlock = std::move(block); }
    void setCollectionSelectBlock(Block block) { m_collectionSelectBlock = std::move(block); }
    void setEvalSelectBlock(Block block) { m_evalSelectBlock = std::move(block); }
    void setAboutSelectBlock(Block block) { m_aboutSelectBlock = std::move(block); }
    void setHelpSelectBlock(Block block) { m_helpSelectBlock = std::move(block); }
    void setServiceSelectBlock(Block block) { m_serviceSelectBlock = std::move(block); }

    QList<EntryButton*> buttons() const { return m_buttons; }

    void personClick(EntryButton* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Block m_personSelectBlock;
    Block m_browseSelectBlock;
    Block m_consumeSelectBlock;
    Block m_collectionSelectBlock;
    Block m_evalSelectBlock;
    Block m_aboutSelectBlock;
    Block m_helpSelectBlock;
    Block m_serviceSelectBlock;
    QList<EntryButton*> m_buttons;
};
