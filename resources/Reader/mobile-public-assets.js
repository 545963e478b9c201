// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixPublicAssetsV1 === reader) delete window.__jixPublicAssetsV1; } };
  window.__jixPublicAssetsV1 = reader;
}
