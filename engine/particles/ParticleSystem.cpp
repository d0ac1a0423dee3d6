/*
 * Fills in a particle emitter from code or from a JSON description, then advances and draws it.
 * The shared state is the list _particles: update() adds to it through emitParticle(), moves its
 * entries and removes the dead, and draw() turns the rest into quads for one triangle call. An
 * init method has to run first, and updates start with onEnter(). emissionPoint() and
 * particleSpaceToWorld() are a pair, leading into and out of the space of the position type, so
 * they must change together.
 */
#include "engine/particles/ParticleSystem.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace mf {

namespace {

// A draw in [-1, 1).
float minusOneToOne() {
    return float(random::effectFraction() * 2.0 - 1.0);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Clamped before the cast, because a colour stepped over time can end slightly outside 0 to 1 and
// would wrap. 0.5 gives 127.5, rounded to 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// A member of a JSON object, or nullptr.
const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) {
    // obj must be a JSON object, since HasMember() may not be called on other values;
    // initWithFile() checks this before building a Reader.
    return obj.HasMember(key) ? &obj[key] : nullptr;
}

// Reads the particle description keys; a missing key reads as 0, a key of the wrong type is
// logged and read as 0.
class Reader {
public:
    Reader(const rapidjson::Value& doc, const std::string& file) : _doc(doc), _file(file) {}

    float number(const char* key) const {
        const rapidjson::Value* it = member(_doc, key);
        if (it == nullptr) {
            return 0;
        }
        if (!it->IsNumber()) {
            log("ParticleSystem: %s: \"%s\" is not a number, read as 0", _file.c_str(), key);
            return 0;
        }
        const double v = it->GetDouble();
        if (!std::isfinite(v)) {
            return 0;
        }
        return float(v);
    }
    Vec2 vec2(const char* key) const {
        float v[2] = {0, 0};
        numbers(key, v, 2);
        return {v[0], v[1]};
    }
    Color4F color(const char* key) const {
        float v[4] = {0, 0, 0, 0};
        numbers(key, v, 4);
        return {v[0], v[1], v[2], v[3]};
    }
    bool flag(const char* key) const {
        const rapidjson::Value* it = member(_doc, key);
        if (it == nullptr) {
            return false;
        }
        if (!it->IsBool()) {
            log("ParticleSystem: %s: \"%s\" is not true or false, read as false", _file.c_str(),
                key);
            return false;
        }
        return it->GetBool();
    }
    std::string string(const char* key) const {
        const rapidjson::Value* it = member(_doc, key);
        if (it == nullptr) {
            return "";
        }
        if (!it->IsString()) {
            log("ParticleSystem: %s: \"%s\" is not a string, ignored", _file.c_str(), key);
            return "";
        }
        return it->GetString();
    }

private:
    // The callers zero the output first, so a missing key or a wrong length leaves all zeros. In a
    // list of the right length only the unusable entries become 0: [1, null] reads as (1, 0).
    void numbers(const char* key, float* out, size_t n) const {
        const rapidjson::Value* it = member(_doc, key);
        if (it == nullptr) {
            return;
        }
        if (!it->IsArray() || it->Size() != n) {
            log("ParticleSystem: %s: \"%s\" is not a list of %zu numbers, read as 0", _file.c_str(),
                key, n);
            return;
        }
        for (rapidjson::SizeType i = 0; i < n; ++i) {
            const auto& v = (*it)[i];
            out[i] = v.IsNumber() && std::isfinite(v.GetDouble()) ? float(v.GetDouble()) : 0.0f;
        }
    }

    const rapidjson::Value& _doc;
    const std::string& _file;
};

}  // namespace

// --- set-up ------------------------------------------------------------------------------------

bool ParticleSystem::initWithTotalParticles(int count) {
    // Names Node::init() outright to bypass virtual dispatch: ParticleSystemQuad::init() calls
    // this method, so a plain init() would recurse without end.
    if (!Node::init()) {
        return false;
    }
    _particles.clear();
    setTotalParticles(count);
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    return true;
}

// Lowering the limit cuts living particles off the back of the list. The reserve lets
// emitParticle() append up to the limit without reallocation. With a limit of 0, isFull() holds
// even for an empty list.
void ParticleSystem::setTotalParticles(int count) {
    if (count < 0 || count > kMaxParticles) {
        log("ParticleSystem: %d particles asked for, using %d", count,
            std::clamp(count, 0, kMaxParticles));
        count = std::clamp(count, 0, kMaxParticles);
    }
    _totalParticles = count;
    if (int(_particles.size()) > count) {
        _particles.resize(size_t(count));
    }
    _particles.reserve(size_t(count));
}

bool ParticleSystem::initWithFile(const std::string& file) {
    if (!initWithTotalParticles(0)) {
        return false;
    }
    // initWithTotalParticles() has just switched emission on; it goes off again so that the early
    // returns below leave an inactive but usable node.
    _active = false;
    const std::string text = FileUtils::getInstance()->getStringFromFile(file);
    if (text.empty()) {
        log("ParticleSystem: cannot read the particle file %s, it stays empty", file.c_str());
        return true;
    }
    rapidjson::Document doc;
    const json::ParseResult parsed = json::parse(text, doc);
    if (!parsed) {
        log("ParticleSystem: the particle file %s is broken (%s), it stays empty", file.c_str(),
            parsed.message.c_str());
        return true;
    }
    if (!doc.IsObject()) {
        log("ParticleSystem: the particle file %s is not a JSON object, it stays empty",
            file.c_str());
        return true;
    }
    const rapidjson::Value* format = member(doc, "format");
    if (format == nullptr || !format->IsString() ||
        std::string(format->GetString()) != "moonfold-particle-1") {
        log("ParticleSystem: the particle file %s is not of the format moonfold-particle-1, it "
            "stays empty",
            file.c_str());
        return true;
    }
    const Reader r(doc, file);
    const float count = r.number("maxParticles");
    // Capped before the cast, because converting a float too large for an int is undefined. The
    // cap is one above the limit so that setTotalParticles() still sees and logs an excess:
    // 1000000 arrives there as 16384 and ends as 16383.
    setTotalParticles(count > 0 ? int(std::min(count, float(kMaxParticles + 1))) : 0);
    _duration = r.number("duration");
    _emissionRate = r.number("emissionRate");
    _gravity = r.vec2("gravity");
    _speed = r.number("speed");
    _speedVar = r.number("speedVariance");
    _tangentialAccel = r.number("tangentialAccel");
    _tangentialAccelVar = r.number("tangentialAccelVariance");
    _radialAccel = r.number("radialAccel");
    _radialAccelVar = r.number("radialAccelVariance");
    _angle = r.number("angle");
    _angleVar = r.number("angleVariance");
    _sourcePosition = r.vec2("sourcePosition");
    _posVar = r.vec2("posVariance");
    _life = r.number("life");
    _lifeVar = r.number("lifeVariance");
    _startSize = r.number("startSize");
    _startSizeVar = r.number("startSizeVariance");
    _endSize = r.number("endSize");
    _endSizeVar = r.number("endSizeVariance");
    _startSpin = r.number("startSpin");
    _startSpinVar = r.number("startSpinVariance");
    _endSpin = r.number("endSpin");
    _endSpinVar = r.number("endSpinVariance");
    _startColor = r.color("startColor");
    _startColorVar = r.color("startColorVariance");
    _endColor = r.color("endColor");
    _endColorVar = r.color("endColorVariance");
    _additive = r.flag("additive");
    const std::string texture = r.string("texture");
    if (!texture.empty()) {
        setTexture(texture);
    }
    _active = _totalParticles > 0;
    return true;
}

void ParticleSystem::setTexture(const std::string& name) {
    _texture = Director::getInstance()->getTextureCache()->addImage(name);
    noteDrawChange();
}

// --- running -----------------------------------------------------------------------------------

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    if (!_particles.empty()) {
        _particles.clear();
        noteDrawChange();
    }
}

void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled here rather than at creation, so a system taken out with clean-up and added
    // again runs again.
    scheduleUpdate();
}

// With translations alone, a parent at (200, 0), the node at (100, 50) and a source position of
// (10, 0), Free gives (310, 50), Relative (110, 50) and Grouped (10, 0).
Vec2 ParticleSystem::emissionPoint() const {
    switch (_positionType) {
        case PositionType::Free:
            return getNodeToWorldTransform().transformPoint(_sourcePosition);
        case PositionType::Relative:
            return getNodeToParentTransform().transformPoint(_sourcePosition);
        case PositionType::Grouped:
        default:
            return _sourcePosition;
    }
}

Mat4 ParticleSystem::particleSpaceToWorld(const DrawState& self) const {
    switch (_positionType) {
        case PositionType::Free:
            return Mat4::identity();
        case PositionType::Relative:
            // self.transform includes the node's own step to its parent; the inverse takes that
            // step out and leaves the parent's transform.
            return self.transform * getNodeToParentTransform().inverse();
        case PositionType::Grouped:
        default:
            return self.transform;
    }
}

// Turns each pair of start and end values into a rate per second, so that update() only adds rate
// times dt. The caller must check isFull() first. Offset and velocity follow the axes of the
// particle space, so with Free and Relative the node's rotation can move the origin but does not
// turn the launch direction.
void ParticleSystem::emitParticle(const Vec2& origin) {
    Particle p;
    p.origin = origin;
    p.offset = Vec2(_posVar.x * minusOneToOne(), _posVar.y * minusOneToOne());
    p.timeToLive = std::max(0.0f, _life + _lifeVar * minusOneToOne());

    Color4F start{clamp01(_startColor.r + _startColorVar.r * minusOneToOne()),
                  clamp01(_startColor.g + _startColorVar.g * minusOneToOne()),
                  clamp01(_startColor.b + _startColorVar.b * minusOneToOne()),
                  clamp01(_startColor.a + _startColorVar.a * minusOneToOne())};
    Color4F end{clamp01(_endColor.r + _endColorVar.r * minusOneToOne()),
                clamp01(_endColor.g + _endColorVar.g * minusOneToOne()),
                clamp01(_endColor.b + _endColorVar.b * minusOneToOne()),
                clamp01(_endColor.a + _endColorVar.a * minusOneToOne())};
    p.color = start;
    // Replaces a life of 0 to avoid dividing by it. The update that emits such a particle also
    // removes it, so its rates go unused.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    const float startSize = std::max(0.0f, _startSize + _startSizeVar * minusOneToOne());
    p.size = startSize;
    // The marker is tested on the parameter, before any variance. A separate draw for the end size
    // would let the size drift from the drawn start size.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, _endSize + _endSizeVar * minusOneToOne());
        // From 10 to 30 over a life of 2 seconds, the rate is 10 per second.
        p.deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = _startSpin + _startSpinVar * minusOneToOne();
    const float endSpin = _endSpin + _endSpinVar * minusOneToOne();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    const float angle = (_angle + _angleVar * minusOneToOne()) * kDegToRad;
    const float speed = _speed + _speedVar * minusOneToOne();
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = _radialAccel + _radialAccelVar * minusOneToOne();
    p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * minusOneToOne();
    _particles.push_back(p);
}

// Emits first, then advances the clock, then moves the particles. So the step that reaches the
// duration still emits, and particles born in this call also take its full step.
void ParticleSystem::update(float frame) {
    const float dt = frame * NodeServices::get()->getAnimationSpeed();
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) {
        return;
    }
    // Particles alive move, fade and go; a system with none draws nothing until one is born.
    const size_t alive = _particles.size();
    if (_active && _emissionRate > 0) {
        const float interval = 1.0f / _emissionRate;
        if (!isFull()) {
            _emitCounter += dt;
        }
        const Vec2 origin = emissionPoint();
        // The counter holds time not yet spent on particles, and the remainder carries over. At 20
        // per second the interval is 0.05, so a step of 0.12 emits two and keeps 0.02.
        while (!isFull() && _emitCounter >= interval) {
            emitParticle(origin);
            _emitCounter -= interval;
        }
        // Emissions are not saved up while the system is full.
        if (isFull()) {
            _emitCounter = 0;
        }
    }
    if (_active) {
        _elapsed += dt;
        // DURATION_INFINITY needs its own test: being -1, it would otherwise count as reached at
        // once. The clock runs even when the emission rate is 0.
        if (_duration != DURATION_INFINITY && _elapsed >= _duration) {
            stopSystem();
        }
    }

    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, so removal is cheap but the order changes. i stays
            // put, because the particle moved in has not been advanced yet.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Radial: away from the emission point; tangential: a quarter turn from it.
        Vec2 radial;
        const float distance = p.offset.length();
        if (distance > 0) {
            radial = p.offset * (1.0f / distance);
        }
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
        // Velocity goes first and the offset uses the new value. From rest, with a gravity of -100
        // and a step of 0.1, velocity becomes -10 and the offset -1.
        p.velocity += accel * dt;
        p.offset += p.velocity * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // alive was counted before the changes, so this also covers the update in which the last
    // particle dies and its picture must go.
    if (alive > 0 || !_particles.empty()) {
        noteDrawChange();
    }
    // A system that was never active, such as one from a broken file, passes this test too and
    // leaves at its first positive step.
    if (!_active && _particles.empty() && _autoRemoveOnFinish && _parent != nullptr) {
        // The pool keeps this alive until the end of the frame: the scheduler is still running
        // this update.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// --- drawing -----------------------------------------------------------------------------------

void ParticleSystem::draw(const DrawState& self) {
    if (self.renderer == nullptr || !_texture || _particles.empty() || self.opacity == 0) {
        return;
    }
    const Mat4 toWorld = particleSpaceToWorld(self);
    const float tint[4] = {float(self.color.r) / 255.0f, float(self.color.g) / 255.0f,
                           float(self.color.b) / 255.0f, float(self.opacity) / 255.0f};
    _vertices.clear();
    _vertices.reserve(_particles.size() * 4);
    for (const Particle& p : _particles) {
        // Only the centre goes through the matrix. Size and spin are applied around it afterwards,
        // so a node's scale spreads the particles without enlarging the quads.
        const Vec2 centre = toWorld.transformPoint(p.origin + p.offset);
        const float h = p.size / 2;
        // Clockwise on screen, as nodes turn.
        const float a = -p.rotation * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        const Color4B col{toByte(p.color.r * tint[0]), toByte(p.color.g * tint[1]),
                          toByte(p.color.b * tint[2]), toByte(p.color.a * tint[3])};
        auto corner = [&](float x, float y, float u, float v) {
            _vertices.push_back(
                Vertex{centre.x + x * c - y * s, centre.y + x * s + y * c, col, u, v});
        };
        // The index pattern below relies on this order: bottom left, bottom right, top left, top
        // right. v runs against y, with 1 at the bottom edge.
        corner(-h, -h, 0, 1);
        corner(h, -h, 1, 1);
        corner(-h, h, 0, 0);
        corner(h, h, 1, 0);
    }
    // Indices depend only on a quad's place in the list, so they are kept between draws and merely
    // extended. The third quad starts at 12 indices, giving base 8 and 8, 9, 10, 10, 9, 11. With
    // 16383 particles the highest index is 65531, which still fits.
    while (_indices.size() < _particles.size() * 6) {
        const auto base = static_cast<uint16_t>(_indices.size() / 6 * 4);
        for (uint16_t k : {0, 1, 2, 2, 1, 3}) {
            _indices.push_back(static_cast<uint16_t>(base + k));
        }
    }
    // The index count comes from the particles, because _indices may be longer after a busier
    // frame.
    self.renderer->drawTriangles(_texture.get(), _vertices.data(), _vertices.size(),
                                 _indices.data(), _particles.size() * 6,
                                 _additive ? BlendMode::Additive : BlendMode::Alpha);
}

// --- the quad system ---------------------------------------------------------------------------

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createRef<ParticleSystemQuad>();
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& particleFile) {
    return createRefWith<ParticleSystemQuad>(&ParticleSystemQuad::initWithFile, particleFile);
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count) {
    return createRefWith<ParticleSystemQuad>(&ParticleSystemQuad::initWithTotalParticles, count);
}

// Leaves the system active with a limit and a duration of 0, so its first positive step stops it.
// Code that fills it in sets both before then, or calls resetSystem() afterwards.
bool ParticleSystemQuad::init() {
    return initWithTotalParticles(0);
}

}  // namespace mf
