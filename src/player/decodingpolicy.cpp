#include "player/decodingpolicy.h"

using namespace Qt::StringLiterals;

void DecodingPolicy::reset()
{
    m_softwareForced = false;
    m_fastApplied = false;
    m_audioOnlyCount = 0;
}

QList<EngineSetting> DecodingPolicy::openSettings() const
{
    QList<EngineSetting> settings{{u"hwdec"_s, m_softwareForced ? u"no"_s : u"auto"_s}};
    if (!m_fastApplied) {
        settings += {{u"vd-lavc-skiploopfilter"_s, u"default"_s},
                     {u"vd-lavc-fast"_s, u"no"_s},
                     {u"framedrop"_s, u"vo"_s}};
    }
    return settings;
}

bool DecodingPolicy::takeFastDecoding()
{
    if (m_fastApplied)
        return false;
    m_fastApplied = true;
    return true;
}

QList<EngineSetting> DecodingPolicy::fastDecodingSettings()
{
    return {{u"vd-lavc-skiploopfilter"_s, u"all"_s},
            {u"vd-lavc-skipchroma"_s, u"none"_s},
            {u"vd-lavc-fast"_s, u"yes"_s},
            {u"framedrop"_s, u"decoder+vo"_s},
            {u"vd-lavc-threads"_s, u"0"_s}};
}

DecodingPolicy::Verdict DecodingPolicy::judge(const PlaybackStats& stats, bool audioOnly)
{
    Verdict verdict;
    if (audioOnly) {
        ++m_audioOnlyCount;
        if (m_audioOnlyCount > 1 && !m_softwareForced) {
            m_softwareForced = true;
            verdict.retryInSoftware = true;
        } else if (m_audioOnlyCount > 1) {
            verdict.warning = PlaybackWarning::audioOnly;
        }
        return verdict;
    }
    m_audioOnlyCount = 0;
    if (stats.isStruggling()) {
        verdict.warning = PlaybackWarning::softwareDecoding;
        verdict.applyFastDecoding = m_mode == DecodeMode::automatic && !m_fastApplied;
    }
    return verdict;
}
