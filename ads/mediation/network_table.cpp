#include "ads/mediation/network_table.hpp"

namespace ads {

NetworkTable& NetworkTable::global() {
    static NetworkTable table;
    return table;
}

void NetworkTable::add(std::string_view token, AdKind kind, AdKindHooks hooks) {
    const auto k = static_cast<std::size_t>(kind);
    for (auto& row : rows_)
        if (row.token == token) {
            row.hooks[k] = hooks;
            row.has[k] = true;
            return;
        }
    Row row;
    row.token = std::string(token);
    row.hooks[k] = hooks;
    row.has[k] = true;
    rows_.push_back(std::move(row));
}

const AdKindHooks* NetworkTable::find(std::string_view token, AdKind kind) const {
    const auto k = static_cast<std::size_t>(kind);
    for (const auto& row : rows_)
        if (row.token.size() == token.size() && row.token == token)
            return row.has[k] ? &row.hooks[k] : nullptr;
    return nullptr;
}

bool NetworkTable::show(std::string_view token, AdKind kind, engine::World& world) const {
    const AdKindHooks* hooks = find(token, kind);
    if (!hooks) return false;
    if (hooks->ready(world)) {
        hooks->show(world);
        return true;
    }
    if (hooks->load) hooks->load(world);
    return false;
}

}  // namespace ads
