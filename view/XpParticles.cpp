/*
 * Configures two particle emitters entirely in code. In each class init() only picks the particle
 * count, and initWithTotalParticles() runs the base setup first, returning false at once if that
 * fails, then writes the emitter's own values. The texture is not set here.
 */
#include "view/XpParticles.h"

#include "engine/director/Director.h"

XpParticleExplosion* XpParticleExplosion::create() {
    return mf::createRef<XpParticleExplosion>();
}

bool XpParticleExplosion::init() {
    return initWithTotalParticles(20);
}

bool XpParticleExplosion::initWithTotalParticles(int count) {
    if (!mf::ParticleSystemQuad::initWithTotalParticles(count)) {
        return false;
    }
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    setDuration(0.1f);
    setGravity(mf::Vec2(0, -120));
    setSpeed(60);
    setSpeedVar(30);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setRadialAccel(30);
    setRadialAccelVar(0);
    // 90 plus or minus 180 spans the full circle, so particles leave in every direction.
    setAngle(90);
    setAngleVar(180);
    setPosition(win.width / 4, win.height / 4);
    setPosVar(mf::Vec2(0, 65));
    setLife(1.5f);
    setLifeVar(0);
    setStartSize(20);
    setStartSizeVar(5);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    setStartSpin(0);
    setStartSpinVar(360);
    setEndSpin(0);
    setEndSpinVar(360);
    setStartColor(mf::Color4F{1, 1, 1, 1});
    setStartColorVar(mf::Color4F{0, 0, 0, 0});
    setEndColor(mf::Color4F{1, 1, 1, 0});
    setEndColorVar(mf::Color4F{0, 0, 0, 0});
    // Ties the rate to the 0.1 s duration so the whole count fits in the burst: 20 / 0.1 = 200 per
    // second. Change both together.
    setEmissionRate(float(count) / 0.1f);
    setBlendAdditive(false);
    return true;
}

XpParticleSmoke* XpParticleSmoke::create() {
    return mf::createRef<XpParticleSmoke>();
}

bool XpParticleSmoke::init() {
    return initWithTotalParticles(150);
}

bool XpParticleSmoke::initWithTotalParticles(int count) {
    if (!mf::ParticleSystemQuad::initWithTotalParticles(count)) {
        return false;
    }
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    setDuration(DURATION_INFINITY);
    setGravity(mf::Vec2(-10, 0));
    setSpeed(25);
    setSpeedVar(2);
    setRadialAccel(0);
    setRadialAccelVar(20);
    setAngle(90);
    setAngleVar(0);
    setPosition(win.width / 2, 60);
    setPosVar(mf::Vec2(40, 20));
    setLife(1.0f);
    setLifeVar(0.25f);
    setStartSize(20);
    setStartSizeVar(0);
    setEndSize(60);
    setStartColor(mf::Color4F{0.2f, 0.2f, 0.2f, 1});
    // Only alpha varies, so the smoke stays grey.
    setStartColorVar(mf::Color4F{0, 0, 0, 0.5f});
    setEndColor(mf::Color4F{0.3f, 0.3f, 0.3f, 0});
    setEndColorVar(mf::Color4F{0, 0, 0, 0.1f});
    // With a mean life of 1 s, count per second keeps about count particles alive: 150 * 1.0 =
    // 150. A longer life needs a lower rate or a larger count.
    setEmissionRate(float(count));
    setBlendAdditive(true);
    return true;
}
