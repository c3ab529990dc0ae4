/*
 * Answers permission questions by choosing a 16-bit permission word and testing one bit of it with
 * isPermitted, while the administrator flag overrides every test. Record checks get their word
 * from recordWordFor, where a group with its preference flag set replaces the user's record word;
 * group, type and data checks read the user's own words.
 */
#include "OTVUserRights.h"

#include "BKGroup.h"
#include "OTVPermissionWords.h"
#include "OTVUser.h"

quint16 OTVUserRights::recordWordFor(const OTVUser& user, const BKGroup* group)
{
    return group && group->mPreferencePermissions() ? group->mRecordLevelPermissions() : user.mRecordPermissionsBit();
}

bool OTVUserRights::allows(quint16 bit, quint16 word) const
{
    return administrator_ || (user_ && isPermitted(bit, word));
}

bool OTVUserRights::mayChangeRecords(quint16 bit, const BKGroup* group) const
{
    // Without a user the word is 0 and only the administrator flag can allow the change.
    return allows(bit, user_ ? recordWordFor(*user_, group) : 0);
}

bool OTVUserRights::mayMoveRecord(const BKGroup* from, const BKGroup* to) const
{
    return mayChangeRecords(kPermissionDelete, from) && mayChangeRecords(kPermissionAdd, to);
}

bool OTVUserRights::mayChangeGroups(quint16 bit) const
{
    return allows(bit, user_ ? user_->mGroupPermissionsBit() : 0);
}

bool OTVUserRights::mayChangeTypes(quint16 bit) const
{
    return allows(bit, user_ ? user_->mTypePermissionsBit() : 0);
}

bool OTVUserRights::mayUseData(quint16 bit) const
{
    return allows(bit, user_ ? user_->mDataPermissionsBit() : 0);
}
