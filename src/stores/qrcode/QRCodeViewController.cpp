/*
 * Runs the scanning screen: a camera preview, when a capture session opens, under an overlay of
 * four masks, a frame, a sweeping line and a hint, or, without a camera, a panel for a picture
 * file or pasted text. Every code, from any source, goes through handleCode, which sets m_handling
 * and stops reading so that only one is handled at a time. A code is checked against the API base,
 * parsed, and routed to registration or to two store requests and then the bill entry. Alerts
 * restart reading when dismissed, and leaving the screen drops the camera and the timer so that
 * viewWillAppear builds them again.
 */
#include "stores/qrcode/QRCodeViewController.h"

#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/session/SessionKeeper.h"
#include "core/shell/Brand.h"
#include "platform/Config.h"
#include "platform/Trace.h"
#include "platform/camera/QRCaptureSession.h"
#include "platform/camera/QRCodeReader.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/ImagePicker.h"
#include "platform/ui/NavigationController.h"
#include "core/shell/Screens.h"
#include "stores/qrcode/QRCodeText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

// Paths relative to the API base; the store id goes in the request parameters.
const QString kDetailPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_detail");
const QString kStatusPath = QStringLiteral("plugins/appapi/index.php?app=store&act=check_store_status");

// Alert texts; a failing store check shows the server's own msg when it has one and kStoreInvalid
// only when it is empty.
const QString kNotOurs = QStringLiteral("请扫描禾悦坊二维码");
const QString kNotPublished = QStringLiteral("此店铺未发布");
const QString kClosed = QStringLiteral("店铺已经打烊了！下次在来吧");
const QString kStoreInvalid = QStringLiteral("商家失效");
const QString kNoCode = QStringLiteral("图片中没有找到二维码");

// The scan frame is a square set kFrameLeft pixels in from each side and kFrameTop from the top:
// on a view 375 wide it is 275 pixels square, from y 100 to 375.
constexpr int kFrameLeft = 50;
constexpr int kFrameTop = 100;
constexpr int kLineMs = 1000;

// A child painting one solid colour through its palette; used for the preview box, the
// half-transparent masks and the line.
QWidget* filled(QWidget* parent, const QColor& colour)
{
    auto* view = new QWidget(parent);
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, colour);
    view->setPalette(pal);
    return view;
}

QString message(const NetReply& reply)
{
    return Json::text(Json::at(reply, QStringLiteral("msg")));
}

// Every reply is judged by this field; the callers take 1 as success.
qint64 status(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("status")));
}

// With no application object the user counts as not logged in.
bool isLogin()
{
    AppDelegate* app = AppDelegate::shared();
    return app && app->isLogin();
}

} // namespace

QRCodeViewController::QRCodeViewController(QWidget* parent) : BaseViewController(parent) {}

QRCodeViewController::~QRCodeViewController()
{
    // Cancels the scheduler's repeating callback, which captures this.
    stopTimer();
}

bool QRCodeViewController::isTimerRunning() const
{
    // A non-zero id alone is not enough; the scheduler is asked whether the timer is still active.
    return m_timer != 0 && Scheduler::instance().isActive(m_timer);
}

// --- life -----------------------------------------------------------------------

void QRCodeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("二维码扫描"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    createReaderView();
    setScanView();
    createTimer();
}

void QRCodeViewController::viewWillAppear(bool animated)
{
    // On the first appearance after viewDidLoad reading is already on, so the camera is not built
    // twice.
    BaseViewController::viewWillAppear(animated);
    // Back from a screen pushed from here: leaving took the camera and the
    // line away, so they are built again and scanning goes on.
    if (!m_reading && !m_captureSession) {
        createReaderView();
        m_handling = false;
    }
    // The timer was stopped on leaving; createTimer cancels any old one before making a new one.
    if (!isTimerRunning())
        createTimer();
}

void QRCodeViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The session is deleted later and the QPointer cleared, and a null session together with
    // m_reading false is what viewWillAppear looks for.
    stopTimer();
    stopReading();
    if (m_captureSession) {
        m_captureSession->deleteLater();
        m_captureSession = nullptr;
    }
}

void QRCodeViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    layoutScanView();
}

// --- camera ---------------------------------------------------------------------

void QRCodeViewController::createReaderView()
{
    // The preview box is made once, lowered below the overlay and reused by later builds.
    if (!m_previewBox) {
        m_previewBox = filled(this, Qt::white);
        m_previewBox->lower();
    }
    // Availability is checked on every build, so a camera that failed to open is tried again the
    // next time the screen appears.
    m_hasCamera = QRCaptureSession::isCameraAvailable();
    if (m_hasCamera) {
        auto* session = new QRCaptureSession(this);
        // If opening fails the session is deleted and the screen works as without a camera;
        // decoded texts come back through didDetectCode.
        if (session->open(m_previewBox)) {
            session->setDidDetect([this](const QString& text) { didDetectCode(text); });
            session->preview()->show();
            m_captureSession = session;
        } else {
            DTRACE(session->errorString());
            delete session;
            m_hasCamera = false;
        }
    }
    // Reading is switched on even without a camera, so each build leaves m_reading true and
    // m_handling false.
    startReading();
    layoutScanView();
}

void QRCodeViewController::startReading()
{
    m_reading = true;
    // Clearing m_handling here is what lets the next code through after an alert is dismissed.
    m_handling = false;
    if (m_captureSession)
        m_captureSession->startRunning();
}

void QRCodeViewController::stopReading()
{
    m_reading = false;
    if (m_captureSession)
        m_captureSession->stopRunning();
}

// --- overlay ----------------------------------------------------------------------

void QRCodeViewController::setScanView()
{
    m_scanView = new QWidget(this);
    m_scanView->setAttribute(Qt::WA_TranslucentBackground);
    // Four half-transparent masks: top, left, right and bottom around the frame, which stays
    // clear.
    for (QWidget*& mask : m_masks)
        mask = filled(m_scanView, QColor(0, 0, 0, 128));
    m_frame = new QWidget(m_scanView);
    m_frame->setObjectName(QStringLiteral("scanFrame"));
    m_frame->setStyleSheet(QStringLiteral("#scanFrame { border: 1px solid grey; background: transparent; }"));
    m_frame->setAttribute(Qt::WA_StyledBackground);

    // The hint is a child of the bottom mask, so its geometry is relative to that mask.
    m_hintLabel = new QLabel(QStringLiteral("将二维码放入框内，即可自动扫描"), m_masks[3]);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));

    m_qrCodeLine = filled(m_scanView, Brand::color());

    // m_hasCamera was set by createReaderView, so viewDidLoad must call that first; this panel is
    // built only once, here.
    if (!m_hasCamera) {
        // The desktop road: a picture of the code, or its text.
        m_noCameraPanel = new QWidget(m_masks[3]);
        auto* note = new QLabel(QStringLiteral("此设备没有摄像头，可从相册选择二维码图片，或粘贴二维码内容"), m_noCameraPanel);
        note->setObjectName(QStringLiteral("noCameraNote"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
        m_albumButton = new QPushButton(QStringLiteral("从相册选择"), m_noCameraPanel);
        m_albumButton->setAccessibleName(m_albumButton->text());
        m_pasteField = new QLineEdit(m_noCameraPanel);
        m_pasteField->setPlaceholderText(QStringLiteral("粘贴二维码内容"));
        m_pasteField->setAccessibleName(QStringLiteral("二维码内容"));
        m_pasteButton = new QPushButton(QStringLiteral("确定"), m_noCameraPanel);
        m_pasteButton->setAccessibleName(QStringLiteral("识别二维码内容"));
        const QString button = QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 4px; font-size: 15px; }")
                                   .arg(Brand::color().name());
        m_albumButton->setStyleSheet(button);
        m_pasteButton->setStyleSheet(button);
        m_pasteField->setStyleSheet(QStringLiteral("QLineEdit { background: white; border-radius: 4px; padding: 0 6px; }"));
        connect(m_albumButton, &QPushButton::clicked, this, [this] { chooseFromAlbum(); });
        connect(m_pasteButton, &QPushButton::clicked, this, [this] { submitPastedText(); });
        // Return in the field does the same as the button.
        connect(m_pasteField, &QLineEdit::returnPressed, this, [this] { submitPastedText(); });
    }
    // Raised above the preview box.
    m_scanView->raise();
    layoutScanView();
}

void QRCodeViewController::layoutScanView()
{
    if (!m_scanView)
        return;
    // With w 375 and h 667, side is 275: the top mask spans y 0 to 100 (0 to 375 without a
    // camera), the side masks are 50 wide from 100 to 375, and the bottom mask starts at 375 and
    // is 292 high.
    const int w = width();
    const int h = height();
    const int side = w - 2 * kFrameLeft;
    if (m_previewBox)
        m_previewBox->setGeometry(rect());
    if (m_captureSession && m_captureSession->preview())
        m_captureSession->preview()->setGeometry(m_previewBox->rect());
    m_scanView->setGeometry(rect());
    // Without a camera there is nothing to aim: no frame, no line, no hint,
    // and the top mask closes the frame's place.
    m_masks[0]->setGeometry(0, 0, w, m_hasCamera ? kFrameTop : kFrameTop + side);
    m_masks[1]->setGeometry(0, kFrameTop, kFrameLeft, side);
    m_masks[2]->setGeometry(w - kFrameLeft, kFrameTop, kFrameLeft, side);
    // qMax keeps a view shorter than the frame from giving a negative height.
    m_masks[3]->setGeometry(0, kFrameTop + side, w, qMax(0, h - kFrameTop - side));
    for (QWidget* aim : {m_masks[1], m_masks[2], m_frame, m_qrCodeLine, static_cast<QWidget*>(m_hintLabel)})
        aim->setVisible(m_hasCamera);
    m_frame->setGeometry(kFrameLeft, kFrameTop, side, side);
    m_hintLabel->setGeometry(0, 5, w, 20);
    // While a sweep runs the animation places the line; otherwise a line below the frame top goes
    // to the bottom end and any other to the top, so a new line at y 0 starts at the top.
    if (!m_lineMove || m_lineMove->state() != QAbstractAnimation::Running)
        m_qrCodeLine->setGeometry(kFrameLeft, m_qrCodeLine->y() > kFrameTop ? kFrameTop + side : kFrameTop, side, 2);
    if (m_noCameraPanel) {
        // With w 375 the panel is 335 wide, the field 265 wide, and the 62-wide button starts at x
        // 273, leaving an 8-pixel gap.
        m_noCameraPanel->setGeometry(20, 30, w - 40, qMax(0, m_masks[3]->height() - 30));
        m_noCameraPanel->findChild<QLabel*>(QStringLiteral("noCameraNote"))->setGeometry(0, 0, w - 40, 40);
        m_albumButton->setGeometry(0, 48, w - 40, 40);
        m_pasteField->setGeometry(0, 100, w - 40 - 70, 36);
        m_pasteButton->setGeometry(w - 40 - 62, 100, 62, 36);
    }
}

void QRCodeViewController::createTimer()
{
    // Cancelling first keeps at most one repeating callback.
    stopTimer();
    m_timer = Scheduler::instance().every(kLineInterval, this, [this] { moveUpAndDownLine(); });
}

void QRCodeViewController::stopTimer()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    if (m_lineMove)
        m_lineMove->stop();
}

void QRCodeViewController::moveUpAndDownLine()
{
    // The line sweeps down the frame in one second and back up in the next.
    const int side = width() - 2 * kFrameLeft;
    const int bottom = kFrameTop + side;
    int target;
    // A sweep starts only from an end, so a tick that finds the line between the ends does
    // nothing.
    if (m_qrCodeLine->y() == bottom)
        target = kFrameTop;
    else if (m_qrCodeLine->y() == kFrameTop)
        target = bottom;
    else
        return;
    // Each sweep is a new animation deleted when it stops; m_lineMove is a QPointer, so it reads
    // null afterwards and layoutScanView places the line again.
    auto* move = new QVariantAnimation(this);
    move->setObjectName(QStringLiteral("qr_move"));
    move->setDuration(kLineMs);
    move->setStartValue(m_qrCodeLine->y());
    move->setEndValue(target);
    // The side is captured at the start, so a resize during a sweep shows only from the next
    // layout; the line is the connection's context, so updates stop if it is destroyed.
    connect(move, &QVariantAnimation::valueChanged, m_qrCodeLine, [line = m_qrCodeLine, side](const QVariant& y) {
        line->setGeometry(kFrameLeft, y.toInt(), side, 1);
    });
    m_lineMove = move;
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- codes --------------------------------------------------------------------------

void QRCodeViewController::chooseFromAlbum()
{
    // Ignored while a code is being handled.
    if (m_handling)
        return;
    ImagePicker::pick(
        this, ImagePicker::Source::PhotoLibrary, false,
        [this](const QImage& image) {
            if (image.isNull())
                return; // cancelled
            // Only the first decoded text is used; finding none shows a tip and leaves m_handling
            // as it was.
            QRCodeReader::decode(image, this, [this](const QStringList& texts) {
                if (texts.isEmpty()) {
                    Helper::showTip(kNoCode);
                    return;
                }
                handleCode(texts.first());
            });
        },
        [] { Helper::showTip(Helper::kUnreadablePicture); });
}

void QRCodeViewController::submitPastedText()
{
    // The text is trimmed, and an empty field is ignored.
    const QString text = m_pasteField ? m_pasteField->text().trimmed() : QString();
    if (!text.isEmpty())
        handleCode(text);
}

void QRCodeViewController::didDetectCode(const QString& text)
{
    // The camera stays stopped after a code until something starts it again.
    if (!m_reading)
        return;
    handleCode(text);
}

void QRCodeViewController::handleCode(const QString& text)
{
    // Only the first of several sightings of a code is handled.
    if (m_handling)
        return;
    m_handling = true;
    // Reading stops before the check, so each road below either restarts it through an alert or
    // leaves it stopped.
    stopReading();
    if (!QRCodeText::isApplicationCode(text, Config::instance().apiBase())) {
        showAlertWithMessage(kNotOurs);
        return;
    }
    goToOtherController(text);
}

void QRCodeViewController::goToOtherController(const QString& text)
{
    const QRCodeText code = QRCodeText::parse(text);
    // A text without user_id or invite_code leaves recommendCode null, so a code kept from an
    // earlier scan stays.
    if (!code.recommendCode.isNull())
        m_recommendCode = code.recommendCode;
    if (code.isMember()) {
        if (isLogin()) {
            // A logged-in user is asked whether to register with the code; button 0 cancels and 1
            // registers, and the QPointer guard drops the answer if the screen is gone.
            auto* alert = new AlertView(QStringLiteral("推荐码"),
                                        QStringLiteral("%1\n  是否使用此推荐码注册新账号?").arg(m_recommendCode),
                                        QStringLiteral("取消"), {QStringLiteral("注册")},
                                        [guard = QPointer<QRCodeViewController>(this)](int index) {
                                            if (guard)
                                                guard->alertViewClickedButtonAtIndex(kRecommendAlertTag, index);
                                        });
            alert->setTag(kRecommendAlertTag);
            alert->show();
        } else {
            pushRegistration();
        }
        return;
    }
    if (code.isStore()) {
        requestStore(code.storeId);
        return;
    }
    // A code of ours of no known type: nothing to do. The camera stays
    // stopped, but a picture or a pasted text may still be tried.
    DTRACE(QStringLiteral("code of unknown type \"%1\"").arg(code.userType));
    // m_handling is cleared but reading is not restarted.
    m_handling = false;
}

void QRCodeViewController::showAlertWithMessage(const QString& message)
{
    // The single button is index 0 and the tag is 0, so dismissing only resumes scanning.
    auto* alert = new AlertView(QStringLiteral("提示"), message, QStringLiteral("确定"), {},
                                [guard = QPointer<QRCodeViewController>(this)](int index) {
                                    if (guard)
                                        guard->alertViewClickedButtonAtIndex(0, index);
                                });
    alert->show();
}

void QRCodeViewController::alertViewClickedButtonAtIndex(int tag, int index)
{
    // Index 0 is the cancel or only button of both alerts and resumes scanning; the recommendation
    // alert's second button registers and leaves scanning stopped until the screen appears again.
    if (index == 0) {
        startReading();
        return;
    }
    if (tag == kRecommendAlertTag && index == 1)
        pushRegistration();
}

void QRCodeViewController::pushRegistration()
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // Without a registration screen nothing is pushed.
    if (ViewController* regist = Screens::registration(m_recommendCode))
        navigation->pushViewController(regist, true);
}

// --- a store's code ---------------------------------------------------------------------

void QRCodeViewController::requestStore(const QString& storeId)
{
    // First request, the store's detail: a status other than 1 shows the server's msg, a store
    // status other than 7 gets the not-published tip, and only the rest go on to the second
    // request.
    NetRequest::getInstance().getJsonWithUrl(
        kDetailPath, QVariantMap{{QStringLiteral("store_id"), storeId}}, this,
        [this, storeId](const NetReply& reply) {
            if (status(reply) != 1) {
                showAlertWithMessage(message(reply));
                return;
            }
            const StoreDetailInfo store(Json::object(Json::at(reply, QStringLiteral("data"))));
            if (store.status() != 7) {
                showAlertWithMessage(kNotPublished);
                return;
            }
            checkStoreStatus(storeId, store);
        },
        // The gateway has shown its tip; the next code may come.
        [this](const NetError&) { startReading(); });
}

void QRCodeViewController::checkStoreStatus(const QString& storeId, const StoreDetailInfo& store)
{
    NetRequest::getInstance().getJsonWithUrl(
        kStatusPath, QVariantMap{{QStringLiteral("store_id"), storeId}}, this,
        [this, store](const NetReply& reply) {
            // An array in data is checked before the status and shows the server's msg.
            if (Json::at(reply, QStringLiteral("data")).isArray()) {
                showAlertWithMessage(message(reply));
                return;
            }
            // A store that does not take bills now is not paid here either,
            // as its buy button would not let it be.
            if (status(reply) != 1) {
                const QString text = message(reply);
                showAlertWithMessage(text.isEmpty() ? kStoreInvalid : text);
                return;
            }
            // The closing state comes from the detail reply and is checked only after the server
            // has accepted the store.
            if (store.isClosing()) {
                showAlertWithMessage(kClosed);
                return;
            }
            goToPay(store);
        },
        [this](const NetError&) { startReading(); });
}

void QRCodeViewController::goToPay(const StoreDetailInfo& store)
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // A session still waiting for the shop is asked first; only a guest logs in.
    const QVariantMap record = store.record().toVariantMap();
    SessionKeeper::whenLoggedIn(
        this,
        [this, record] {
            // The navigation controller is looked up again inside each callback because they run
            // after this method has returned.
            NavigationController* nav = navigationController();
            if (ViewController* bill = nav ? Screens::billEntry(record, true) : nullptr)
                nav->pushViewController(bill, true);
        },
        [this, record] {
            NavigationController* nav = navigationController();
            // The login screen gets the recommendation code kept from the last member's code along
            // with the store record.
            if (ViewController* login = nav ? Screens::login({m_recommendCode, record, true}) : nullptr)
                nav->pushViewController(login, true);
        });
}
