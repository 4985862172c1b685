/*
 * Keeps a record for each live texture id and collects the updates and frees that a painter has
 * yet to apply. Allocating, updating and releasing change the records and the pending lists
 * together, and taking the changes empties the lists but leaves the records. The handle functions
 * read those records under the shared lock, while the manager's own methods take no lock, so
 * callers sharing a manager must hold it themselves.
 */
#include "paint/texture_manager.h"

#include <algorithm>
#include <mutex>

namespace quorvane::paint {

std::array<std::size_t, 2> texture_image_size(const TextureImage& image) {
    if (const auto* rgba = std::get_if<std::shared_ptr<const RgbaImage>>(&image)) {
        // A null pixel pointer counts as an empty image.
        return *rgba ? (*rgba)->size : std::array<std::size_t, 2>{0, 0};
    }
    return std::get<CoverageImage>(image).size;
}

void TextureChanges::append(TextureChanges&& other) {
    updates.reserve(updates.size() + other.updates.size());
    for (auto& u : other.updates) updates.push_back(std::move(u));
    frees.insert(frees.end(), other.frees.begin(), other.frees.end());
    other.updates.clear();
    other.frees.clear();
}

TextureId TextureManager::allocate(std::string name, TextureImage image, TextureSampling options) {
    const TextureId id = TextureId::managed(next_id_++);
    // The size must be read before the next line moves the image away.
    records_[id] = TextureRecord{std::move(name), texture_image_size(image), 4, 1, options};
    pending_.updates.emplace_back(id, TextureUpdate{std::move(image), options, std::nullopt});
    return id;
}

void TextureManager::queue_update(TextureId id, TextureUpdate update) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    if (!update.position) {
        // A whole image makes every earlier queued update of this texture moot.
        it->second.size = texture_image_size(update.image);
        // With A whole, A partial and B queued, a new whole A leaves B, then A. Partial writes
        // queued later stay behind it and land on the new image.
        std::erase_if(pending_.updates, [&](const auto& entry) { return entry.first == id; });
    }
    pending_.updates.emplace_back(id, std::move(update));
}

void TextureManager::release(TextureId id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    if (it->second.retain_count > 0) --it->second.retain_count;
    if (it->second.retain_count == 0) {
        // With the record gone, a further release of this id returns early, so it is queued to be
        // freed only once.
        records_.erase(it);
        pending_.frees.push_back(id);
    }
}

std::optional<TextureRecord> TextureManager::lookup(TextureId id) const {
    auto it = records_.find(id);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

TextureChanges TextureManager::take_changes() { return std::exchange(pending_, TextureChanges{}); }

std::array<std::size_t, 2> texture_handle_size(const TextureHandle& handle) {
    if (!handle.manager) return {0, 0};
    // The mutex is not recursive: a thread already holding this lock must not call here.
    std::shared_lock lock(handle.manager->lock);
    const auto& records = handle.manager->manager.records();
    auto it = records.find(handle.id);
    return it == records.end() ? std::array<std::size_t, 2>{0, 0} : it->second.size;
}

std::size_t texture_handle_byte_size(const TextureHandle& handle) {
    if (!handle.manager) return 0;
    std::shared_lock lock(handle.manager->lock);
    const auto& records = handle.manager->manager.records();
    auto it = records.find(handle.id);
    if (it == records.end()) return 0;
    return it->second.size[0] * it->second.size[1] * it->second.bytes_per_pixel;
}

}  // namespace quorvane::paint
