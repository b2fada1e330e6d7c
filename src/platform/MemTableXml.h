// The client-dataset XML data packet: DATAPACKET with METADATA (FIELDS, PARAMS) and ROWDATA.
#pragma once
#include "platform/MemTableFields.h"
#include <QByteArray>

namespace platform {

// The packet of the data fields of `data` and all its rows; nulls are absent attributes, no change log.
QByteArray writeDataPacket(const MemTableData& data);
// Structure and rows of a packet; throws MemTableError naming `sourceName` when the text is not a packet.
MemTableData readDataPacket(const QByteArray& xml, const QString& sourceName);

} // namespace platform
