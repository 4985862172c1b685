/*
 * Lays out text and keeps the results from pass to pass, together with the fonts and the glyph
 * atlas they draw from. A layout call hashes its job and looks in TextCache; on a miss it runs
 * layout_text over the FontStore, which builds one FontChain per size and family from instances
 * shared through FontInstanceCache. begin_pass separates the passes: it drops texts the last pass
 * did not ask for, and rebuilds store and atlas when the pixel scale or texture limit changes or
 * the atlas runs full. Fonts guards this state with one mutex; the atlas has its own, taken
 * second.
 */
#include "paint/text/fonts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "paint/mesh.h"
#include "paint/text/embedded_fonts.h"
#include "paint/text/gdi.h"
#include "paint/text/text_layout.h"
#include "paint/text/text_layout_types.h"

namespace quorvane::paint {

// The bytes are not copied and `owned` stays empty, so they must outlive every font loaded from
// this data.
FontData FontData::from_static(std::span<const std::uint8_t> bytes, FontTweak tweak) {
    FontData data;
    data.bytes = bytes;
    data.tweak = tweak;
    return data;
}

FontData FontData::from_owned(std::vector<std::uint8_t> bytes, FontTweak tweak) {
    FontData data;
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The span is taken only after the vector has reached its final home on the heap. Copies of
    // the FontData share that buffer through `owned`, so the span stays valid in each of them.
    data.bytes = std::span<const std::uint8_t>(owned->data(), owned->size());
    data.owned = std::move(owned);
    data.tweak = tweak;
    return data;
}

std::string format_font_family(const FontFamily& family) {
    switch (family.kind) {
        case FontFamily::Kind::Proportional: return "Proportional";
        case FontFamily::Kind::Monospace: return "Monospace";
        case FontFamily::Kind::Name: break;
    }
    std::string out = "Name(\"";
    for (char c : family.name) {
        // Quotes and backslashes are escaped so that the name's end stays clear: the family a"b
        // comes out as Name("a\"b").
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\")";
}

FontDefinitions default_font_definitions() {
    FontDefinitions d;
    const std::string mono(builtin_monospace_font), sans(builtin_proportional_font),
        emoji(builtin_emoji_font), icons(builtin_icon_font);
    d.font_data[mono] = std::make_shared<const FontData>(FontData::from_static(embedded::dejavu_sans_mono()));
    d.font_data[sans] = std::make_shared<const FontData>(FontData::from_static(embedded::dejavu_sans()));
    FontTweak emoji_tweak;
    emoji_tweak.scale = 0.81f;
    d.font_data[emoji] = std::make_shared<const FontData>(FontData::from_static(embedded::symbola(), emoji_tweak));
    FontTweak icon_tweak;
    icon_tweak.scale = 0.9f;
    d.font_data[icons] = std::make_shared<const FontData>(FontData::from_static(embedded::font_awesome(), icon_tweak));
    // List order is fallback order, and each name must be a key of font_data, or
    // FontInstanceCache::font_instance stops with a fatal error once the family is used.
    d.families[FontFamily::monospace()] = {mono, sans, emoji, icons};
    d.families[FontFamily::proportional()] = {sans, emoji, icons};
    return d;
}

std::shared_ptr<OutlineFont> load_font(std::string_view name, const FontData& data) {
    std::string error;
    std::shared_ptr<OutlineFont> font = OutlineFont::load(data.bytes, data.index, data.owned, &error);
    if (!font) {
        std::string message = "Error parsing \"" + std::string(name) + "\" TTF/OTF font file: " + error;
        paint_fatal(message.c_str());
    }
    // Where GDI is absent its faces are these very files.
    register_gdi_font_file(name, data.bytes, data.index, data.owned);
    return font;
}

// ---------------------------------------------------------------------------------------------

FontInstanceCache::FontInstanceCache(std::shared_ptr<SharedAtlas> atlas, float pixels_per_point)
    : atlas_(std::move(atlas)), pixels_per_point_(pixels_per_point) {}

// A second font under the same name replaces the first for later lookups, but instances already
// built keep the font and tweak they were given.
void FontInstanceCache::add_font(const std::string& name, FontTweak tweak, std::shared_ptr<OutlineFont> font) {
    fonts_[name] = {tweak, std::move(font)};
}

std::shared_ptr<FontInstance> FontInstanceCache::font_instance(float size, const std::string& name) {
    auto it = fonts_.find(name);
    if (it == fonts_.end()) {
        std::string message = "No font data found for \"" + name + "\"";
        // The code below dereferences the iterator, so it relies on paint_fatal not returning.
        paint_fatal(message.c_str());
    }
    const auto& [tweak, font] = it->second;
    const std::optional<std::uint16_t> units = font->units_per_em();
    if (!units) {
        std::string message = "The font unit size of \"" + name + "\" exceeds the expected range (16..=16384)";
        paint_fatal(message.c_str());
    }
    // Size is points per em, while instances are scaled by their ascent-to-descent span. With size
    // 14, 2 pixels per point, ascent 1900, descent -500 and 2048 units, this gives 14 * 2 * 2400 /
    // 2048 = 32.8125 pixels.
    const float scale_in_pixels =
        size * pixels_per_point_ * (font->ascent() - font->descent()) / static_cast<float>(*units);
    // The key holds the tweaked height in whole pixels, so close sizes share one instance and its
    // glyphs. For 32.8125 and a tweak of 0.81 that is 26.58, rounded to 27; size 14.1 gives 26.77
    // and lands on the same instance.
    const double scaled = std::round(static_cast<double>(scale_in_pixels) * tweak.scale);
    // Bounded by hand because converting an out-of-range float to an integer is undefined. The
    // negated test also sends NaN to 0.
    const std::uint32_t whole = !(scaled > 0) ? 0u
                                : scaled >= 4294967295.0 ? 0xFFFFFFFFu
                                                         : static_cast<std::uint32_t>(scaled);
    Key key{whole, name};
    auto found = instances_.find(key);
    if (found != instances_.end()) return found->second;
    auto instance = std::make_shared<FontInstance>(atlas_, pixels_per_point_, name, font, scale_in_pixels, tweak);
    instances_.emplace(std::move(key), instance);
    return instance;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The shortest text that reads back as the same float: 0, 100, 0.5, NaN.
std::string shortest_text(float v) {
    if (std::isnan(v)) return "NaN";
    char buffer[32];
    // to_chars writes no terminating zero, so the string's length comes from the returned end
    // pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::shared_ptr<SharedAtlas> make_atlas(float pixels_per_point, std::size_t max_texture_side) {
    // Written as a negated range so that NaN is refused too. Both ends are excluded: 0 and 100 are
    // out of range.
    if (!(pixels_per_point > 0.0f && pixels_per_point < 100.0f)) {
        std::string message = "pixels_per_point out of range: " + shortest_text(pixels_per_point);
        paint_fatal(message.c_str());
    }
    // The width is fixed here, at most 16384 texels even if the device allows more; the height
    // starts at 32.
    return std::make_shared<SharedAtlas>(std::min<std::size_t>(max_texture_side, 16384), 32);
}

}  // namespace

// Members are initialised in the order the class declares them, so atlas_ has to be declared
// before instances_, which takes a copy of it.
FontStore::FontStore(float pixels_per_point, std::size_t max_texture_side, FontDefinitions definitions)
    : pixels_per_point_(pixels_per_point),
      max_texture_side_(max_texture_side),
      definitions_(std::move(definitions)),
      atlas_(make_atlas(pixels_per_point, max_texture_side)),
      instances_(atlas_, pixels_per_point) {
    // Reads the member, since the parameter has been moved from. Every defined font is parsed
    // here, so a broken file stops the program at start-up even if no family uses it.
    for (const auto& [name, data] : definitions_.font_data)
        instances_.add_font(name, data->tweak, load_font(name, *data));
}

FontChain& FontStore::font(const FontSpec& spec) {
    float size = spec.size;
    // clamp would let NaN through, as all its comparisons are false. Infinity needs no such step
    // and becomes 2048.
    if (std::isnan(size)) size = 0.1f;
    size = std::clamp(size, 0.1f, 2048.0f);
    // The exact bits of the clamped size form the key, so chains are made per distinct size, even
    // where their instances coincide after rounding to whole pixels.
    ChainKey key{std::bit_cast<std::uint32_t>(size), spec.family};
    auto it = chains_.find(key);
    if (it != chains_.end()) return *it->second;
    auto family = definitions_.families.find(spec.family);
    if (family == definitions_.families.end()) {
        std::string message = "FontFamily::" + format_font_family(spec.family) + " is not bound to any fonts";
        paint_fatal(message.c_str());
    }
    std::vector<std::shared_ptr<FontInstance>> list;
    list.reserve(family->second.size());
    for (const std::string& name : family->second) list.push_back(instances_.font_instance(size, name));
    auto chain = std::make_unique<FontChain>(std::move(list));
    // The map owns the chain through a unique_ptr, so this reference survives later insertions. It
    // dies with the store, which Fonts::begin_pass may replace.
    FontChain& ref = *chain;
    chains_.emplace(std::move(key), std::move(chain));
    return ref;
}

// ---------------------------------------------------------------------------------------------
// The job hash: fixed keys, so that one job gives one hash for the whole run.

namespace {

// 128-bit multiply folded to 64 bits: the mixing step of the hash.
inline std::uint64_t mum(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull;

// Words are mixed in pairs; fixed keys, so one job gives one hash for the whole run.
class JobHasher {
public:
    // The first word of a pair waits in first_ until the second arrives, and then both are mixed
    // into the state. words_ therefore counts completed pairs, not single words.
    void add_u64(std::uint64_t v) {
        if (!pending_) {
            first_ = v;
            pending_ = true;
            return;
        }
        h_ = mum(first_ ^ k0, v ^ h_ ^ k1);
        pending_ = false;
        ++words_;
    }
    void add_bytes(std::string_view s) {
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            add_u64(w);
        }
        // The zero-filled tail and then the length are always added, so "a" and "a" followed by a
        // zero byte differ. A string of 11 bytes enters three words: 8 bytes, the last 3 bytes,
        // and 11.
        std::uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        add_u64(tail);
        add_u64(s.size());
    }
    // ±0 enter nothing, every NaN enters 1.
    void add_float(float f) {
        if (f == 0.0f) return;
        if (std::isnan(f)) return add_u64(1);
        add_u64(std::bit_cast<std::uint32_t>(f));
    }
    void add_colour(Srgba8 c) {
        // Packs the channels into one word with red lowest: r 1, g 2, b 3, a 4 gives 0x04030201.
        add_u64(static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
                static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24);
    }
    void add_stroke(const StrokeSpec& s) {
        add_float(s.width);
        add_colour(s.colour);
    }
    std::uint64_t finish() const {
        // A word left without a partner is mixed under another key instead of being lost. Nothing
        // is modified, so finish may be called more than once.
        const std::uint64_t h = pending_ ? mum(first_ ^ k0, h_ ^ k2) : h_;
        return mum(h ^ k1, words_ ^ k2);
    }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
    std::uint64_t first_ = 0;
    std::uint64_t words_ = 0;
    bool pending_ = false;
};

// The cache tells jobs apart by hash alone. A new format field that affects layout must be added
// here, or texts differing only in that field would share one result.
void hash_text_sections(JobHasher& h, const std::vector<TextSection>& sections) {
    for (const TextSection& s : sections) {
        h.add_float(s.indent);
        h.add_u64(s.span.start);
        h.add_u64(s.span.end);
        const SectionFormat& f = s.format;
        h.add_float(f.font.size);
        h.add_u64(static_cast<std::uint64_t>(f.font.family.kind));
        if (f.font.family.kind == FontFamily::Kind::Name) h.add_bytes(f.font.family.name);
        h.add_float(f.letter_spacing);
        // Presence is hashed before the value, because a zero float enters nothing: no line height
        // gives the word 0, a line height of 0 gives the word 1.
        h.add_u64(f.line_height.has_value());
        if (f.line_height) h.add_float(*f.line_height);
        h.add_colour(f.color);
        h.add_colour(f.background);
        h.add_u64(f.italics);
        h.add_stroke(f.underline);
        h.add_stroke(f.strikethrough);
        h.add_u64(static_cast<std::uint64_t>(f.vertical_align));
    }
}

}  // namespace

namespace {

// The width is a parameter so that the cache can hash a job under its rounded width without
// changing or copying the job. Job-wide fields that affect layout belong here.
std::uint64_t hash_job_with_width(const TextJob& job, float wrap_width) {
    JobHasher h;
    h.add_bytes(job.text);
    hash_text_sections(h, job.sections);
    h.add_float(wrap_width);
    h.add_u64(job.row_limit);
    h.add_u64(job.break_inside_words);
    h.add_u64(job.overflow_char.has_value());
    if (job.overflow_char) h.add_u64(*job.overflow_char);
    h.add_float(job.min_first_row_height);
    h.add_u64(job.newline_breaks);
    h.add_u64(static_cast<std::uint64_t>(job.row_align));
    h.add_u64(job.justify);
    h.add_u64(job.round_output);
    return h.finish();
}

// The wrap width the cache lays a job out with.
float cache_wrap_width(float w) { return std::isfinite(w) ? std::round(w) : w; }

}  // namespace

// Uses the width as given, so for a fractional wrap width the result can differ from the key under
// which Fonts caches the same job.
std::uint64_t hash_text_job(const TextJob& job) { return hash_job_with_width(job, job.wrap_width); }

// ---------------------------------------------------------------------------------------------

TextCache::Entry* TextCache::find(std::uint64_t hash) {
    if (slots_.empty()) return nullptr;
    const std::uint64_t key = key_of(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.key == key) return &slot.entry;
        if (slot.key == 0) return nullptr;
    }
}

void TextCache::insert(std::uint64_t hash, Entry entry) {
    // Keeps the table at most half full. With 64 slots the 32nd entry still fits, as 32 * 2 is not
    // above 64, and the 33rd doubles the table. An empty table grows here too, before the mask is
    // computed.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::uint64_t key = key_of(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.key == key) {
            slot.entry = std::move(entry);
            return;
        }
        if (slot.key == 0) {
            slot.key = key;
            slot.entry = std::move(entry);
            ++count_;
            return;
        }
    }
}

void TextCache::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    count_ = 0;
    // Stored keys go through key_of a second time, so key_of must leave a key it has produced
    // unchanged. The doubled table has room for all of them, so insert does not call grow again
    // here.
    for (Slot& slot : old)
        if (slot.key != 0) insert(slot.key, std::move(slot.entry));
}

// Must run before the generation is raised, while `generation` still names the pass that has just
// ended. Callers who hold a dropped text keep it alive through their shared_ptr.
void TextCache::drop_unused() {
    std::size_t used = 0;
    for (const Slot& slot : slots_) used += slot.key != 0 && slot.entry.last_used == generation;
    if (used == count_) return;
    // Rebuilds the table, since emptying single slots would break the probe runs that pass through
    // them. The size also shrinks to fit: 40 survivors need 82 slots and get 128.
    std::vector<Slot> old = std::move(slots_);
    std::size_t size = 64;
    while (size < used * 2 + 2) size *= 2;
    slots_.assign(size, Slot{});
    count_ = 0;
    for (Slot& slot : old)
        if (slot.key != 0 && slot.entry.last_used == generation) insert(slot.key, std::move(slot.entry));
}

// ---------------------------------------------------------------------------------------------

Fonts::Fonts(float pixels_per_point, std::size_t max_texture_side, FontDefinitions definitions)
    : state_(std::make_shared<State>()) {
    state_->store = std::make_unique<FontStore>(pixels_per_point, max_texture_side, std::move(definitions));
}

void Fonts::begin_pass(float pixels_per_point, std::size_t max_texture_side) {
    std::lock_guard lock(state_->mutex);
    FontStore& store = *state_->store;
    bool start_over = false;
    {
        std::lock_guard atlas_lock(store.atlas()->mutex);
        const TextureAtlas& atlas = store.atlas()->atlas;
        const auto size = atlas.size();
        // Fill is measured against the longer side, not the current height. At 2048 by 32 texels a
        // row ending at 30 counts as about 1.5% full; one ending at 1670 counts as 81.5% and
        // triggers a fresh start.
        const float fill = static_cast<float>(atlas.cursor()[1] + atlas.row_height()) /
                           static_cast<float>(std::max(size[0], size[1]));
        start_over = atlas.overflowed() || fill > 0.8f;
    }
    // The atlas lock has been released by now, because replacing the store may destroy the atlas
    // and its mutex. The negated equality treats a NaN scale as a change, so it reaches the range
    // check in make_atlas.
    if (start_over || !(pixels_per_point == store.pixels_per_point()) ||
        max_texture_side != store.max_texture_side()) {
        // Copied out before the old store goes away. The font data is held by shared pointers, so
        // the font bytes themselves are not duplicated.
        FontDefinitions definitions = store.definitions();
        state_->store = std::make_unique<FontStore>(pixels_per_point, max_texture_side, std::move(definitions));
        // Cached texts were laid out with the old store's fonts and atlas, so they go with it. The
        // raised store_generation shows users of atlas_state that the atlas was replaced.
        state_->cache = TextCache{};
        ++state_->store_generation;
    }
    TextCache& cache = state_->cache;
    cache.drop_unused();
    ++cache.generation;
}

// Fixed-size blocks for the laid-out texts and their reference counts, so that the counts of the
// texts of one pass lie close together rather than scattered over the heap.
struct Fonts::TextPool {
    // The pool needs its own lock because the last reference to a text may be dropped on any
    // thread, without the Fonts mutex.
    std::mutex mutex;
    std::size_t block = 0;
    std::vector<void*> free;
    std::vector<std::unique_ptr<std::max_align_t[]>> chunks;

    void* take(std::size_t size) {
        std::lock_guard lock(mutex);
        constexpr std::size_t unit = sizeof(std::max_align_t);
        // The first request fixes the block size for good, rounded up to whole alignment units:
        // with 32-byte units, 200 bytes become 224. Larger requests go to the heap.
        if (block == 0) block = (size + unit - 1) / unit * unit;
        if (size > block) return ::operator new(size);
        if (free.empty()) {
            constexpr std::size_t per_chunk = 256;
            const std::size_t units = block / unit;
            chunks.push_back(std::make_unique<std::max_align_t[]>(units * per_chunk));
            // Pushed in reverse, so that pop_back hands out the lowest address first and
            // successive texts become neighbours.
            for (std::size_t i = per_chunk; i-- > 0;) free.push_back(chunks.back().get() + i * units);
        }
        void* p = free.back();
        free.pop_back();
        return p;
    }
    // The size must equal the one passed to take, since it alone decides between heap and pool.
    // Returned blocks are reused, and chunks are freed only with the pool.
    void give(void* p, std::size_t size) {
        std::lock_guard lock(mutex);
        if (size > block) return ::operator delete(p);
        free.push_back(p);
    }
};

namespace {

// Lets allocate_shared put a text and its reference count into one pool block. The count's block
// keeps a copy of the allocator, and with it the pool, so texts may outlive the Fonts that made
// them. Conversions to other types must carry the same pool.
template <class T>
struct PoolAllocator {
    using value_type = T;
    std::shared_ptr<Fonts::TextPool> pool;

    explicit PoolAllocator(std::shared_ptr<Fonts::TextPool> p) : pool(std::move(p)) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) : pool(other.pool) {}
    T* allocate(std::size_t n) { return static_cast<T*>(pool->take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { pool->give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const { return pool == other.pool; }
};

}  // namespace

// The caller must hold the state mutex. A hit is stamped with the current generation, which is
// what saves it from the next drop_unused.
std::shared_ptr<const LaidOutText> Fonts::cached(std::uint64_t hash) {
    TextCache& cache = state_->cache;
    if (TextCache::Entry* hit = cache.find(hash)) {
        hit->last_used = cache.generation;
        return hit->text;
    }
    return nullptr;
}

// Also called with the state mutex held. The hash must have been computed from the same rounded
// width that is applied here.
std::shared_ptr<const LaidOutText> Fonts::lay_out_and_keep(std::uint64_t hash, TextJob job) {
    job.wrap_width = cache_wrap_width(job.wrap_width);
    auto shared_job = std::make_shared<const TextJob>(std::move(job));
    if (!state_->pool) state_->pool = std::make_shared<TextPool>();
    std::shared_ptr<const LaidOutText> text = std::allocate_shared<const LaidOutText>(
        PoolAllocator<LaidOutText>(state_->pool), layout_text(*state_->store, std::move(shared_job)));
    state_->cache.insert(hash, TextCache::Entry{text, state_->cache.generation});
    return text;
}

std::shared_ptr<const LaidOutText> Fonts::layout_job(TextJob&& job) {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t hash = hash_job_with_width(job, cache_wrap_width(job.wrap_width));
    // The job is moved from only on a miss; after a hit the caller's job is untouched.
    if (auto hit = cached(hash)) return hit;
    return lay_out_and_keep(hash, std::move(job));
}

std::shared_ptr<const LaidOutText> Fonts::layout_job(const TextJob& job) {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t hash = hash_job_with_width(job, cache_wrap_width(job.wrap_width));
    if (auto hit = cached(hash)) return hit;
    // The job is copied here, on a miss only, so repeated lookups do not copy the text.
    return lay_out_and_keep(hash, job);
}

std::shared_ptr<const LaidOutText> Fonts::layout(std::string text, FontSpec font, Srgba8 colour, float wrap_width) {
    return layout_job(TextJob::simple(std::move(text), std::move(font), colour, wrap_width));
}

std::shared_ptr<const LaidOutText> Fonts::layout_no_wrap(std::string text, FontSpec font, Srgba8 colour) {
    return layout(std::move(text), std::move(font), colour, std::numeric_limits<float>::infinity());
}

std::optional<TextureUpdate> Fonts::font_image_delta() {
    std::lock_guard lock(state_->mutex);
    // Lock order is state first, then atlas, as in begin_pass; the reverse order elsewhere could
    // deadlock.
    std::lock_guard atlas_lock(state_->store->atlas()->mutex);
    return state_->store->atlas()->atlas.take_delta();
}

// The result shares ownership, so it stays usable after begin_pass replaces the store, but then it
// is the old atlas. Lock its mutex before touching the atlas.
std::shared_ptr<SharedAtlas> Fonts::texture_atlas() {
    std::lock_guard lock(state_->mutex);
    return state_->store->atlas();
}

std::vector<PreparedDisc> Fonts::prepared_discs() {
    std::lock_guard lock(state_->mutex);
    std::lock_guard atlas_lock(state_->store->atlas()->mutex);
    return state_->store->atlas()->atlas.prepared_discs();
}

AtlasState Fonts::atlas_state() {
    std::lock_guard lock(state_->mutex);
    std::lock_guard atlas_lock(state_->store->atlas()->mutex);
    // Generation and size are read under the same locks, so the pair describes one atlas.
    return AtlasState{state_->store_generation, state_->store->atlas()->atlas.size()};
}

float Fonts::pixels_per_point() {
    std::lock_guard lock(state_->mutex);
    return state_->store->pixels_per_point();
}

float Fonts::row_height(const FontSpec& spec) {
    std::lock_guard lock(state_->mutex);
    return state_->store->row_height(spec);
}

GlyphForToolkit Fonts::glyph_for_toolkit(const FontSpec& spec, char32_t c) {
    std::lock_guard lock(state_->mutex);
    FontStore& store = *state_->store;
    FontChain& chain = store.font(spec);
    const float p = store.pixels_per_point();
    GlyphForToolkit out;
    // A chain without instances has nothing to look up, so its replacement glyph is used and the
    // baseline stays 0.
    ChainGlyph cg = chain.instances().empty() ? chain.replacement() : chain.glyph_info(c);
    // Placed as text layout places a glyph of this font in a row of its own font's height.
    float baseline = 0.0f;
    if (!chain.instances().empty()) {
        const FontInstance& inst = chain.instance(cg.instance);
        const float row = chain.row_height();
        const float h = std::round(row * p) / p;
        // Centres the instance in the row, corrects for rounding the row to pixels, then snaps to
        // a pixel. At 1 pixel per point, row 17.4, ascent 13 and height 15.4 give 13 - 0.4 + 1 =
        // 13.6, so the baseline is 14.
        baseline = std::round((inst.ascent() + (h - row) + 0.5f * (row - inst.height_in_points())) * p) / p;
    }
    const GlyphUvRect& uv = cg.glyph.uv_rect;
    out.advance = cg.glyph.advance_width;
    out.box.min = {std::round(uv.offset.x * p) / p, std::round((baseline + uv.offset.y) * p) / p};
    // Only the top-left corner is snapped. Adding the exact size keeps the box matched to its
    // texels, where rounding both corners could stretch the glyph.
    out.box.max = {out.box.min.x + uv.size.x, out.box.min.y + uv.size.y};
    out.texel_min = uv.min;
    out.texel_max = uv.max;
    return out;
}

void Fonts::preload_common_characters(const FontSpec& spec) {
    std::lock_guard lock(state_->mutex);
    state_->store->font(spec).preload_common_characters();
}

// Gives 0 for a job without sections. The lock is taken anew for each section, so other threads
// can get in between.
float Fonts::max_font_row_height(const TextJob& job) {
    float height = 0.0f;
    for (const TextSection& s : job.sections) {
        std::lock_guard lock(state_->mutex);
        height = std::fmax(height, state_->store->row_height(s.format.font));
    }
    return height;
}

}  // namespace quorvane::paint
