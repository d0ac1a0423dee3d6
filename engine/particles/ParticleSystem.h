#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace mf {

// A particle emitter in gravity mode: each particle starts at the emitter with a speed in a
// direction, and is pulled by gravity and by radial and tangential accelerations while its
// size, spin and colour move from their start to their end values over its life. Every value
// with a variance is drawn as value + variance * r, with r a fresh draw in [-1, 1) of the shared
// random generator, so a seeded run repeats.
//
// The emitter is the node's position (plus the source position, an offset in the node's
// space). The system runs while it is in a running scene.
class ParticleSystem : public Node {
public:
    // Emits until stopped or removed.
    static constexpr float DURATION_INFINITY = -1;
    // The end size that means "the start size".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    // More particles than this are refused (a quad's indices must fit 16 bits).
    static constexpr int kMaxParticles = 16383;

    // Where the particles live once emitted:
    // - Free: in the world; they stay where they are when the emitter moves.
    // - Relative: in the parent's space; they move with the parent but not with the emitter.
    // - Grouped: in the emitter's space; they move with it.
    enum class PositionType { Free, Relative, Grouped };

    struct Particle {
        Vec2 origin;  // the emission point, in the space of the position type
        Vec2 offset;  // from the origin
        Vec2 velocity;
        float radialAccel = 0;
        float tangentialAccel = 0;
        Color4F color;
        Color4F deltaColor;  // per second
        float size = 0;
        float deltaSize = 0;
        float rotation = 0;  // degrees, clockwise
        float deltaRotation = 0;
        float timeToLive = 0;
    };

    // Sets up room for `count` particles with every parameter zero, inactive duration 0, no
    // texture and alpha blending. Presets override it, call it, then set their parameters.
    virtual bool initWithTotalParticles(int count);
    // Reads a particle description (see docs/formats.md). A missing or broken file is logged
    // by name and leaves an empty system that emits nothing.
    bool initWithFile(const std::string& file);

    // --- running ----------------------------------------------------------------------------
    // Starts emitting again from the start of the duration, dropping the living particles.
    void resetSystem();
    // Stops emitting; the living particles finish their lives.
    void stopSystem();
    bool isActive() const { return _active; }
    int getParticleCount() const { return int(_particles.size()); }
    bool isFull() const { return int(_particles.size()) >= _totalParticles; }
    const std::vector<Particle>& getParticles() const { return _particles; }
    // When on, the system removes itself from its parent once it has stopped emitting and its
    // last particle has died.
    void setAutoRemoveOnFinish(bool on) { _autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    // --- parameters -------------------------------------------------------------------------
    void setTotalParticles(int count);
    int getTotalParticles() const { return _totalParticles; }
    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getEmissionRate() const { return _emissionRate; }
    void setPositionType(PositionType t) { changeTo(_positionType, t); }
    PositionType getPositionType() const { return _positionType; }

    void setGravity(const Vec2& g) { _gravity = g; }
    const Vec2& getGravity() const { return _gravity; }
    void setSpeed(float v) { _speed = v; }
    float getSpeed() const { return _speed; }
    void setSpeedVar(float v) { _speedVar = v; }
    float getSpeedVar() const { return _speedVar; }
    void setTangentialAccel(float v) { _tangentialAccel = v; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    float getTangentialAccelVar() const { return _tangentialAccelVar; }
    void setRadialAccel(float v) { _radialAccel = v; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccelVar(float v) { _radialAccelVar = v; }
    float getRadialAccelVar() const { return _radialAccelVar; }
    // Degrees, counter-clockwise from the x axis (90: upward).
    void setAngle(float v) { _angle = v; }
    float getAngle() const { return _angle; }
    void setAngleVar(float v) { _angleVar = v; }
    float getAngleVar() const { return _angleVar; }

    void setSourcePosition(const Vec2& p) { _sourcePosition = p; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    const Vec2& getPosVar() const { return _posVar; }

    void setLife(float v) { _life = v; }
    float getLife() const { return _life; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getLifeVar() const { return _lifeVar; }

    void setStartSize(float v) { _startSize = v; }
    float getStartSize() const { return _startSize; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSize() const { return _endSize; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    float getEndSizeVar() const { return _endSizeVar; }

    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float getEndSpinVar() const { return _endSpinVar; }

    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }

    void setBlendAdditive(bool on) { changeTo(_additive, on); }
    bool isBlendAdditive() const { return _additive; }

    void setTexture(Texture* texture) {
        _texture = texture;
        noteDrawChange();
    }
    // A picture of the pack through the texture cache (a missing one shows the placeholder).
    void setTexture(const std::string& name);
    Texture* getTexture() const { return _texture.get(); }

    // --- node -------------------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(const DrawState& self) override;
    const char* typeName() const override { return "ParticleSystem"; }

protected:
    void emitParticle(const Vec2& emissionPoint);
    // The emission point, in the space the position type keeps particles in.
    Vec2 emissionPoint() const;
    // From that space to design units.
    Mat4 particleSpaceToWorld(const DrawState& self) const;

    std::vector<Particle> _particles;
    int _totalParticles = 0;
    float _duration = 0;
    float _elapsed = 0;
    float _emitCounter = 0;
    float _emissionRate = 0;
    bool _active = false;
    bool _autoRemoveOnFinish = false;
    PositionType _positionType = PositionType::Free;

    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _tangentialAccel = 0, _tangentialAccelVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0;
    float _angle = 0, _angleVar = 0;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0, _lifeVar = 0;
    float _startSize = 0, _startSizeVar = 0;
    float _endSize = 0, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0;
    float _endSpin = 0, _endSpinVar = 0;
    Color4F _startColor{0, 0, 0, 0}, _startColorVar{0, 0, 0, 0};
    Color4F _endColor{0, 0, 0, 0}, _endColorVar{0, 0, 0, 0};
    bool _additive = false;
    RefPtr<Texture> _texture;

    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

// The particle system drawn as one textured quad per particle, all in one draw call.
class ParticleSystemQuad : public ParticleSystem {
public:
    // An empty system, for code that sets everything itself.
    static ParticleSystemQuad* create();
    // From a particle description file; a broken or missing file gives an empty system.
    static ParticleSystemQuad* create(const std::string& particleFile);
    static ParticleSystemQuad* createWithTotalParticles(int count);

    bool init() override;
    const char* typeName() const override { return "ParticleSystemQuad"; }
};

}  // namespace mf
