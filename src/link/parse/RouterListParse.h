#pragma once

#include "link/records/RouterModel.h"

#include <QByteArray>
#include <QList>

// The box's network list: UTF-8 text, one "name,security,signal" line per
// network. Lines with another number of fields are skipped, so a name that
// contains a comma is never listed.
class RouterListParse {
public:
    RouterListParse() = delete;

    // The networks in the box's order.
    static QList<RouterModel> parse(const QByteArray& body);
};
