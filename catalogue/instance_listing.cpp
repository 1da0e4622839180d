#include "catalogue/instance_listing.h"

#include <cstring>

#include "core/text_utils.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/stamped_memo.h"

std::vector<ListedInstance> listInstanceRows() {
    const ProductSnapshot state = productState().snapshot();
    std::vector<ListedInstance> rows;
    if (const ProductOps* product = selectedProduct(state)) product->list(state, rows);
    return rows;
}

void listInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                   std::vector<std::string>& ports) {
    names.clear();
    titles.clear();
    ports.clear();
    for (ListedInstance& row : listInstanceRows()) {
        names.push_back(std::move(row.name));
        titles.push_back(std::move(row.title));
        ports.push_back(std::move(row.adbPort));
    }
}

std::string readInstanceFile(const std::string& path) {
    // Every cycle reads two files per instance; most never change.
    static platform::StampedMemo<std::string>& memo = *new platform::StampedMemo<std::string>;
    if (path.empty()) return {};
    // The stamp is taken before the read: if the file changes in between, the text is stored under
    // the old stamp and the next call reads it again.
    const platform::FileStamp stamp = platform::fileStamp(path);
    if (std::optional<std::string> known = memo.find(path, stamp)) return *known;
    std::string bytes;
    const bool read = platform::readWholeFile(path, bytes);
    if (read) bytes = untilZero(std::move(bytes));
    // A file there that could not be read (held without sharing, say) is tried again next time.
    if (read || !stamp.exists) memo.store(path, stamp, bytes);
    return read ? bytes : std::string();
}

std::string firstHostPort(const std::string& machineText) {
    // hostport="5555" gives "5555"; a value that isDecimalText rejects gives "", which the
    // listings take as a reason to leave the instance out.
    std::string port = textBetween(machineText, kHostPortMarker, "\"");
    return isDecimalText(port) ? port : std::string();
}

bool isSafeInstanceName(const std::string& name) {
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (platform::isGbkLeadByte(c) && i + 1 < name.size() &&
            platform::isGbkTrailByte(static_cast<unsigned char>(name[i + 1]))) {
            ++i;  // a GBK trail byte may look like "\" or "|"
            continue;
        }
        if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|%", c)) return false;
    }
    return true;
}
