/*
 * Keeps each entity's parts in a map keyed by part id, with a weak link back to an owning part; a
 * part holds a weak link to its entity and a list of child entities.
 */
#include "core/entity/BaseEntity.h"
#include "platform/Trace.h"

BaseEntity::BaseEntity() { initialize(); }

BaseEntity::BaseEntity(const QVariant& /*data*/, std::weak_ptr<BaseEntityPart> owner)
{
    initialize();
    m_owner = std::move(owner);
}

BaseEntity::~BaseEntity() = default;

void BaseEntity::initialize() { m_entityParts.clear(); }

std::shared_ptr<BaseEntityPart> BaseEntity::getPart(int partId) const
{
    const auto it = m_entityParts.find(partId);
    // An absent id yields null without inserting an empty slot, as operator[] would.
    return it == m_entityParts.end() ? nullptr : it->second;
}

void BaseEntity::addPart(const std::shared_ptr<BaseEntityPart>& part)
{
    if (!part) {
        DTRACE(QStringLiteral("BaseEntity addPart part is nil"));
        return;
    }
    // A null part was traced and skipped above, so the map never holds null.
    m_entityParts[part->getPartId()] = part;
}

void BaseEntity::removePart(int partId) { m_entityParts.erase(partId); }

BaseEntityPart::BaseEntityPart(std::weak_ptr<BaseEntity> owner)
    : m_owner(std::move(owner))
{
}

BaseEntityPart::~BaseEntityPart() = default;
