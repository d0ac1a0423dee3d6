#pragma once

#include "engine/particles/ParticleSystem.h"

// The burst shown when an obstacle is cleared from a card: 20 particles in 0.1 s, falling
// under gravity and spinning. The user sets the texture.
class XpParticleExplosion : public mf::ParticleSystemQuad {
public:
    static XpParticleExplosion* create();
    bool init() override;
    bool initWithTotalParticles(int count) override;
    const char* typeName() const override { return "XpParticleExplosion"; }
};

// The smoke trail of the score and gold flights: emits until removed, additive. The user sets
// the texture.
class XpParticleSmoke : public mf::ParticleSystemQuad {
public:
    static XpParticleSmoke* create();
    bool init() override;
    bool initWithTotalParticles(int count) override;
    const char* typeName() const override { return "XpParticleSmoke"; }
};
