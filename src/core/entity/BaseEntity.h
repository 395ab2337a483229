#pragma once
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

class BaseEntityPart;

// An entity made of parts, keyed by their part id. Owner links are weak so
// that an entity and its parts never keep each other alive.
class BaseEntity {
public:
    BaseEntity();
    // The data is not read here; subclasses fill themselves from it.
    BaseEntity(const QVariant& data, std::weak_ptr<BaseEntityPart> owner);
    virtual ~BaseEntity();

    std::shared_ptr<BaseEntityPart> owner() const { return m_owner.lock(); }
    void setOwner(std::weak_ptr<BaseEntityPart> owner) { m_owner = std::move(owner); }

    const std::map<int, std::shared_ptr<BaseEntityPart>>& entityParts() const { return m_entityParts; }

    std::shared_ptr<BaseEntityPart> getPart(int partId) const;
    // Stores the part under its getPartId(), replacing any part there.
    void addPart(const std::shared_ptr<BaseEntityPart>& part);
    void removePart(int partId);

protected:
    void initialize();

private:
    std::weak_ptr<BaseEntityPart> m_owner;
    std::map<int, std::shared_ptr<BaseEntityPart>> m_entityParts;
};

// Base of an entity's parts.
class BaseEntityPart {
public:
    explicit BaseEntityPart(std::weak_ptr<BaseEntity> owner = {});
    virtual ~BaseEntityPart();

    virtual int getPartId() const { return 0; }

    std::shared_ptr<BaseEntity> owner() const { return m_owner.lock(); }
    void setOwner(std::weak_ptr<BaseEntity> owner) { m_owner = std::move(owner); }

    std::vector<std::shared_ptr<BaseEntity>>& entityList() { return m_entityList; }
    const std::vector<std::shared_ptr<BaseEntity>>& entityList() const { return m_entityList; }

private:
    std::weak_ptr<BaseEntity> m_owner;
    std::vector<std::shared_ptr<BaseEntity>> m_entityList;
};
