// Placeholder until the real reader arrives: knows no slot game, so no page gets a profile.
window.JixSlotProfiles = { fromUrl() { return null; } };
