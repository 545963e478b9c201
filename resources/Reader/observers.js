// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixAtgReadonly === reader) delete window.__jixAtgReadonly; } };
  window.__jixAtgReadonly = reader;
}
