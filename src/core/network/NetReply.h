#pragma once
#include "core/network/Json.h"

#include <QJsonValue>
#include <QString>
#include <functional>

// The parsed server reply as callers receive it: usually the envelope object
// {"status", "msg", "data", "page_total"} or {"code", "info"}, but null when
// a POST or upload body was not JSON. Read it with the Json accessors:
// Json::integer(Json::at(reply, "status")) == 1, Json::text(Json::at(reply, "msg")).
using NetReply = QJsonValue;

// Why a request failed. localizedDescription is the text the GET failure
// tip shows.
struct NetError {
    enum class Kind {
        Transport,              // no HTTP answer (refused, closed, host unknown...)
        TimedOut,               // no answer within the request's time-out
        HttpStatus,             // an answer outside 200-299
        UnacceptableContentType, // GET: not a JSON content type
        BadJson,                // GET: the body did not parse as JSON
        TooLarge,               // the answer grew past the request's size cap
    };
    Kind kind = Kind::Transport;
    int httpStatus = 0; // 0 when no HTTP answer came
    QString localizedDescription;
};

using NetSuccess = std::function<void(const NetReply& reply)>;
using NetFailure = std::function<void(const NetError& error)>;
