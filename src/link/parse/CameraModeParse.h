#pragma once

#include "link/parse/BaseParse.h"
#include "link/records/ModelProperty.h"

// Parses the shooting-mode reply, a comma list of name=value items such as
// "expprogram=M,shutterspeed=1/125,drivemode=Single". It has no line template:
// the inherited parseData() gives an empty dictionary, parseToModel() the record.
class CameraModeParse : public BaseParse {
public:
    using BaseParse::BaseParse;

    ModelProperty parseToModel() const;

    // The mode parser itself, as a pure function over bytes.
    static ModelProperty parseMode(const QByteArray& body);
};
