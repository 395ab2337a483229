#pragma once
#include <QList>
#include <QPair>
#include <QString>

// A wallet order composed on the device, ready to be signed. A new order
// holds the shop's partner id and seller account (the "walletPartnerId" and
// "walletSellerAccount" settings), the notify address under the API base and
// the service's fixed fields; the caller fills the rest. A field never set
// (a null text) is left out of the order text; a set empty one is sent empty.
class PayOrder {
public:
    PayOrder();

    QString partner() const { return m_partner; }
    void setPartner(const QString& value) { m_partner = value; }
    QString seller() const { return m_seller; }
    void setSeller(const QString& value) { m_seller = value; }
    QString tradeNO() const { return m_tradeNO; }
    void setTradeNO(const QString& value) { m_tradeNO = value; }
    QString productName() const { return m_productName; }
    void setProductName(const QString& value) { m_productName = value; }
    QString productDescription() const { return m_productDescription; }
    void setProductDescription(const QString& value) { m_productDescription = value; }
    QString amount() const { return m_amount; }
    void setAmount(const QString& value) { m_amount = value; }
    QString notifyURL() const { return m_notifyURL; }
    void setNotifyURL(const QString& value) { m_notifyURL = value; }
    QString service() const { return m_service; }
    void setService(const QString& value) { m_service = value; }
    QString paymentType() const { return m_paymentType; }
    void setPaymentType(const QString& value) { m_paymentType = value; }
    QString inputCharset() const { return m_inputCharset; }
    void setInputCharset(const QString& value) { m_inputCharset = value; }
    QString itBPay() const { return m_itBPay; }
    void setItBPay(const QString& value) { m_itBPay = value; }
    QString showUrl() const { return m_showUrl; }
    void setShowUrl(const QString& value) { m_showUrl = value; }
    QString rsaDate() const { return m_rsaDate; }
    void setRsaDate(const QString& value) { m_rsaDate = value; }
    QString appID() const { return m_appID; }
    void setAppID(const QString& value) { m_appID = value; }
    // Kept with the order; not part of its text.
    QString signedString() const { return m_signedString; }
    void setSignedString(const QString& value) { m_signedString = value; }

    // Further pairs, appended after the fixed fields in the order added.
    QList<QPair<QString, QString>>& extraParams() { return m_extraParams; }
    const QList<QPair<QString, QString>>& extraParams() const { return m_extraParams; }

    // The order text: key="value" pairs of the set fields in a fixed order
    // (partner, seller_id, out_trade_no, subject, body, total_fee,
    // notify_url, service, payment_type, _input_charset, it_b_pay, show_url,
    // sign_date, app_id), then the extra pairs. Every pair but the partner's
    // starts with "&", so an order without a partner starts with "&".
    QString description() const;

private:
    QString m_partner;
    QString m_seller;
    QString m_tradeNO;
    QString m_productName;
    QString m_productDescription;
    QString m_amount;
    QString m_notifyURL;
    QString m_service;
    QString m_paymentType;
    QString m_inputCharset;
    QString m_itBPay;
    QString m_showUrl;
    QString m_rsaDate;
    QString m_appID;
    QString m_signedString;
    QList<QPair<QString, QString>> m_extraParams;
};
