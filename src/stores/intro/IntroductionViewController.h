#pragma once
#include <QJsonArray>
#include <QPointer>

#include "core/shell/BaseViewController.h"
#include "platform/table/CollectionView.h"
#include "stores/detail/StoreDetailInfo.h"

class ImageView;
class PhotoViewer;
class QLabel;
class QPushButton;
class QScrollArea;

// A store's introduction under two tabs: "商户介绍", its description, and
// "商户相册", its album as a two-column grid loaded when first asked for,
// whose photos open a full-screen paged viewer. A tab pressed from the
// keyboard hands the focus to its page (the description, or the first
// photo once the album has come). The store detail sets the store record
// before the push.
class IntroductionViewController : public BaseViewController, public CollectionViewDataSource {
    Q_OBJECT
public:
    enum Tab { IntroductionTab = 1, AlbumTab = 2 };
    static constexpr int kTabBandHeight = 60;
    static constexpr int kItemHeight = 160;

    explicit IntroductionViewController(QWidget* parent = nullptr);
    ~IntroductionViewController() override;

    void setStoreInfo(const StoreDetailInfo& storeInfo) { m_storeInfo = storeInfo; }
    const StoreDetailInfo& storeInfo() const { return m_storeInfo; }

    // A tab tapped, by its tag.
    void topButtonClicked(int tag);
    // The back button: leaves, or closes the photo viewer while it shows.
    void backButtonClicked();
    // Opens the photo viewer on photo n.
    void openPhoto(int index);

    QPushButton* introductionButton() const { return m_introductionButton; }
    QPushButton* albumButton() const { return m_albumButton; }
    ImageView* introductionIcon() const { return m_introductionIcon; }
    ImageView* albumIcon() const { return m_albumIcon; }
    QLabel* infoTitle() const { return m_infoTitle; }
    QLabel* albumTitle() const { return m_albumTitle; }
    QWidget* leftLineView() const { return m_leftLineView; }
    QWidget* rightLineView() const { return m_rightLineView; }
    QScrollArea* contentScrollView() const { return m_contentScrollView; }
    QLabel* contentLabel() const { return m_contentLabel; }
    // Null until the album has first come.
    CollectionView* ablumImageCollectionView() const { return m_ablumImageCollectionView; }
    const QJsonArray& ablumImageList() const { return m_ablumImageList; }
    PhotoViewer* photoScrollView() const;
    // True while no photo viewer shows.
    bool isOpen() const { return m_isOpen; }

    // The grid's data source.
    int numberOfItems(CollectionView* view) override;
    QWidget* cellForItem(CollectionView* view, int index) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTabs();
    void buildDescriptionPage();
    void createBackButton();
    void requestAlbum();
    void buildAlbumGrid();
    QSize itemSize() const;
    // After a tab pressed from the keyboard: the page shown takes the focus.
    void focusShownPage();

    StoreDetailInfo m_storeInfo;
    QPushButton* m_introductionButton = nullptr;
    QPushButton* m_albumButton = nullptr;
    ImageView* m_introductionIcon = nullptr;
    ImageView* m_albumIcon = nullptr;
    QLabel* m_infoTitle = nullptr;
    QLabel* m_albumTitle = nullptr;
    QWidget* m_leftLineView = nullptr;
    QWidget* m_rightLineView = nullptr;
    QScrollArea* m_contentScrollView = nullptr;
    QLabel* m_contentLabel = nullptr;
    CollectionView* m_ablumImageCollectionView = nullptr;
    QJsonArray m_ablumImageList;
    QPointer<PhotoViewer> m_photoScrollView;
    bool m_isOpen = true;
    bool m_albumLoading = false;
    bool m_focusShownPage = false;
};
