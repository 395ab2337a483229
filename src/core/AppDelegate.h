#pragma once
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class Window;
class MapServiceManager;
class MessagingPayDelegate;
class SessionKeeper;

// The application delegate: builds the window at launch, starts the silent
// login and the launch services, routes the payment applications' hand-back
// URLs, and holds the in-memory state the tabs share.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();

    // The running application's delegate (null before one exists).
    static AppDelegate* shared();

    bool applicationDidFinishLaunchingWithOptions(const QVariantMap& launchOptions = {});
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}

    bool applicationOpenURLSourceApplicationAnnotation(const QUrl& url, const QString& sourceApplication,
                                                       const QVariant& annotation);
    bool applicationHandleOpenURL(const QUrl& url);
    bool applicationOpenURLOptions(const QUrl& url, const QVariantMap& options = {});

    // Who receives the messaging payment service's response; the payment
    // dispatcher plugs itself in here.
    void setMessagingPayDelegate(MessagingPayDelegate* delegate) { m_payDelegate = delegate; }
    MessagingPayDelegate* messagingPayDelegate() const { return m_payDelegate; }

    Window* window() const;

    // True once the shop has accepted this run's login; a stored session it
    // has not answered for yet is pending in the session keeper.
    bool isLogin() const { return m_isLogin; }
    SessionKeeper* sessionKeeper() const { return m_sessionKeeper.get(); }
    void setIsLogin(bool value) { m_isLogin = value; }
    QString locationCity() const { return m_locationCity; }
    void setLocationCity(const QString& value) { m_locationCity = value; }
    QString currentCity() const { return m_currentCity; }
    void setCurrentCity(const QString& value) { m_currentCity = value; }
    QString currentArea() const { return m_currentArea; }
    void setCurrentArea(const QString& value) { m_currentArea = value; }
    QString currentCityID() const { return m_currentCityID; }
    void setCurrentCityID(const QString& value) { m_currentCityID = value; }
    QString currentAreaId() const { return m_currentAreaId; }
    void setCurrentAreaId(const QString& value) { m_currentAreaId = value; }
    QString currentLatitude() const { return m_currentLatitude; }
    void setCurrentLatitude(const QString& value) { m_currentLatitude = value; }
    QString currentLongitude() const { return m_currentLongitude; }
    void setCurrentLongitude(const QString& value) { m_currentLongitude = value; }
    MapServiceManager* mapManager() const { return m_mapManager.get(); }

private:
    void buildWindow();
    void startTokenLogin();

private:
    QPointer<Window> m_window;
    std::unique_ptr<MapServiceManager> m_mapManager;
    std::unique_ptr<SessionKeeper> m_sessionKeeper;
    MessagingPayDelegate* m_payDelegate = nullptr;
    bool m_isLogin = false;
    QString m_locationCity;
    QString m_currentCity;
    QString m_currentArea;
    QString m_currentCityID;
    QString m_currentAreaId;
    QString m_currentLatitude;
    QString m_currentLongitude;
};
