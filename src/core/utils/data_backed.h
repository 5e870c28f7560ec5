#pragma once

#include <utility>

// A record that adds behaviour, never fields, to its plain data struct: built from that data and equal
// when the data is. A model and its wire entity share one data struct this way, so either converts to
// the other by copying it.
template <typename Data> class DataBacked : public Data {
public:
    DataBacked() = default;
    explicit DataBacked(Data data)
        : Data(std::move(data))
    {
    }

    bool operator==(const DataBacked &) const = default;
};

// A model whose wire entity holds exactly its data: the conversions copy the data and nothing else.
template <typename Model, typename Data, typename Entity> class EntityBacked : public DataBacked<Data> {
public:
    using DataBacked<Data>::DataBacked;

    static Model fromEntity(const Entity &entity) { return Model(static_cast<const Data &>(entity)); }
    Entity toEntity() const { return Entity(static_cast<const Data &>(*this)); }
};
